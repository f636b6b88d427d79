#include "app/interfaz_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <iostream>

#include "app/MainForm.h"
#include "app/carpeta_recordada.h"
#include "app/respuestas_prueba.h"
#include "app/rutas_qt.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"

namespace tov {
namespace {

// Texts of the runs break lines the Windows way; Qt's labels want '\n' alone.
QString textoQt(const std::string& texto) {
  return QString::fromStdString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The targets of the links in a label's rich text, in order.
QStringList enlacesDe(const QString& html) {
  QStringList enlaces;
  static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  for (const auto& m : href.globalMatch(html)) {
    QTextDocumentFragment f = QTextDocumentFragment::fromHtml(m.captured(1));
    enlaces << f.toPlainText();
  }
  return enlaces;
}

}  // namespace

std::optional<std::filesystem::path> InterfazQt::elegirArchivo(
    const std::filesystem::path& recordado) {
  // Nothing chosen in this window yet: where the last run's document was, else Documents.
  std::filesystem::path carpeta =
      recordado.empty() ? carpetaRecordada(os::userStateFolder()) : recordado.parent_path();
  if (carpeta.empty())
    carpeta = rutaDe(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  std::optional<std::filesystem::path> elegido;
  if (auto respuesta = prueba::respuestaDialogo()) {
    std::cerr << "carpeta del diálogo: " << os::pathToUtf8(carpeta) << std::endl;
    if (!respuesta->empty()) elegido = std::filesystem::path(*respuesta).make_preferred();
  } else {
    QFileDialog dialogo(nullptr, QStringLiteral("Archivo XML"));
    dialogo.setObjectName(QStringLiteral("OpenDialogXML"));
    // One entry whose description and pattern are both "*.xml".
    dialogo.setNameFilter(QStringLiteral("*.xml (*.xml)"));
    dialogo.setDefaultSuffix(QStringLiteral("xml"));
    // As the design's dialog: a typed name need not exist; the run tells "No existe archivo".
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setDirectory(rutaQt(carpeta));
    if (!recordado.empty()) dialogo.selectFile(rutaQt(recordado));
    ventana_.prepararEmergente(dialogo);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
      return std::nullopt;
    elegido = rutaDe(dialogo.selectedFiles().first());
  }
  if (elegido) {
    // Losing the folder for next time must not stop this run.
    try {
      recordarCarpeta(os::userStateFolder(), os::absolutePath(*elegido).parent_path());
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
    }
  }
  return elegido;
}

namespace {

// Qt's details are out of Tab's reach: a report that cannot be focused cannot be scrolled or
// copied by keyboard. Tab still leaves it, as from any other part of the box.
void prepararDetalle(QTextEdit& detalle) {
  detalle.setFocusPolicy(Qt::StrongFocus);
  detalle.setTabChangesFocus(true);
  detalle.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
}

QMessageBox::Icon iconoQt(Icono icono) {
  switch (icono) {
    case Icono::informacion: return QMessageBox::Information;
    case Icono::aviso: return QMessageBox::Warning;
    case Icono::ninguno: break;
  }
  return QMessageBox::NoIcon;
}

const char* nombreIcono(QMessageBox::Icon icono) {
  switch (icono) {
    case QMessageBox::Information: return "información";
    case QMessageBox::Warning: return "aviso";
    case QMessageBox::Critical: return "error";
    default: return "ninguno";
  }
}

// QMessageBox keeps a fixed size; a report is read better in a box the user can enlarge.
class CajaRedimensionable : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* e) override {
    const bool r = QMessageBox::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) {
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      setSizeGripEnabled(true);
      if (auto* detalle = findChild<QTextEdit*>()) {
        detalle->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        detalle->setMinimumSize(560, 260);
        detalle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      }
    }
    return r;
  }
};

}  // namespace

void InterfazQt::caja(QMessageBox::Icon icono, const Mensaje& m) {
  CajaRedimensionable caja(icono, QString::fromUtf8(kTituloAplicacion), textoQt(m.texto));
  // Messages quote the document's and the tables' text: markup there is shown, never run.
  caja.setTextFormat(Qt::PlainText);
  QPushButton* aceptar = caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
  caja.setDefaultButton(aceptar);
  caja.setEscapeButton(aceptar);
  if (!m.informativo.empty() && m.horario.empty()) {
    caja.setInformativeText(textoQt(m.informativo));
    if (auto* resumen = caja.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      resumen->setTextFormat(Qt::PlainText);
  }
  if (!m.detalle.empty()) {
    caja.setDetailedText(textoQt(m.detalle));
    if (auto* detalle = caja.findChild<QTextEdit*>()) prepararDetalle(*detalle);
  }
  if (!m.informeCompleto.empty()) {
    // Saves without closing the box: the button's own link to the box is cut.
    QPushButton* guardar =
        caja.addButton(QStringLiteral("Guardar informe…"), QMessageBox::ActionRole);
    guardar->setObjectName(QStringLiteral("GuardarInforme"));
    guardar->disconnect();
    const std::string completo = m.informeCompleto;
    const std::filesystem::path propuesto = m.informePropuesto;
    QObject::connect(guardar, &QPushButton::clicked, &caja, [&caja, completo, propuesto] {
      QFileDialog dialogo(&caja, QStringLiteral("Guardar informe"));
      dialogo.setObjectName(QStringLiteral("GuardarInformeDialogo"));
      dialogo.setAcceptMode(QFileDialog::AcceptSave);
      dialogo.setNameFilter(QStringLiteral("Texto (*.txt)"));
      dialogo.setDefaultSuffix(QStringLiteral("txt"));
      if (!propuesto.empty()) {
        dialogo.setDirectory(rutaQt(propuesto.parent_path()));
        dialogo.selectFile(rutaQt(propuesto));
      }
      if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
      const std::filesystem::path ruta = rutaDe(dialogo.selectedFiles().first());
      QMessageBox::Icon icono = QMessageBox::Information;
      QString texto;
      try {
        SistemaArchivos::real().guardarAtomico(ruta, completo);
        texto = QStringLiteral("Informe guardado en:\n") + rutaQt(os::absolutePath(ruta));
      } catch (const std::exception& e) {
        icono = QMessageBox::Critical;
        texto = QString::fromUtf8(e.what());
      }
      QMessageBox hecho(icono, QString::fromUtf8(kTituloAplicacion), texto, QMessageBox::NoButton,
                        &caja);
      hecho.setObjectName(QStringLiteral("InformeGuardado"));
      hecho.setTextFormat(Qt::PlainText);
      hecho.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
      hecho.exec();
    });
  }
  if (!m.horario.empty()) {
    // The summary ends with a link to the pages; the box keeps Aceptar as its only way out.
    const QUrl pagina = QUrl::fromLocalFile(rutaQt(m.horario));
    const QString html = QStringLiteral("<qt><p style=\"white-space:pre-wrap\">") +
                         textoQt(m.informativo).toHtmlEscaped() + QStringLiteral("</p><p><a href=\"") +
                         QString::fromUtf8(pagina.toEncoded()).toHtmlEscaped() +
                         QStringLiteral("\">Ver el horario</a></p></qt>");
    caja.setInformativeText(html);
    if (auto* resumen = caja.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      // Rich text for our own link only; the summary inside it is escaped above.
      resumen->setTextFormat(Qt::RichText);
      resumen->setOpenExternalLinks(false);
      resumen->setTextInteractionFlags(Qt::TextBrowserInteraction);
      QObject::connect(resumen, &QLabel::linkActivated, &caja,
                       [](const QString& enlace) { QDesktopServices::openUrl(QUrl(enlace)); });
    }
  }
  ventana_.prepararEmergente(caja);
  if (prueba::aceptarMensajes()) {
    // What the box shows, read back from its own widgets once it is on screen.
    QTimer::singleShot(0, aceptar, [&caja, aceptar] {
      std::cerr << kTituloAplicacion << ": " << caja.text().toStdString() << std::endl;
      if (!caja.informativeText().isEmpty()) std::cerr << caja.informativeText().toStdString() << std::endl;
      // Links are followed as a click on them would, for the browser's side to be seen.
      if (prueba::seguirEnlaces())
        if (auto* resumen = caja.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
          for (const QString& enlace : enlacesDe(resumen->text())) emit resumen->linkActivated(enlace);
      std::cerr << "icono: " << nombreIcono(caja.icon()) << std::endl;
      // Ours, then Qt's own (the one that unfolds the details), which buttons() leaves out.
      std::cerr << "botones:";
      for (const QAbstractButton* b : caja.buttons()) std::cerr << " [" << b->text().toStdString() << "]";
      for (const QPushButton* b : caja.findChildren<QPushButton*>())
        if (!caja.buttons().contains(b)) std::cerr << " [" << b->text().toStdString() << "]";
      std::cerr << (caja.detailedText().isEmpty() ? "" : " detalles") << std::endl;
      // A label that would render markup: only the link to the pages may.
      for (const QLabel* l : caja.findChildren<QLabel*>())
        if (l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
          std::cerr << "etiqueta con marcado: " << l->objectName().toStdString() << std::endl;
      aceptar->click();
    });
  }
  caja.exec();
}

void InterfazQt::mostrarMensaje(const Mensaje& m) { caja(iconoQt(m.icono), m); }

void InterfazQt::mostrarError(const std::string& texto) {
  Mensaje m;
  m.texto = texto;
  caja(QMessageBox::Critical, m);
}

std::filesystem::path InterfazQt::carpetaHorario() { return os::userStateFolder() / "horario"; }

std::filesystem::path InterfazQt::guardarUltimoInforme(const std::string& direccion,
                                                       const std::string& texto) {
  // A report that cannot be kept must not turn a completed run into an error.
  try {
    const std::filesystem::path carpeta = os::userStateFolder();
    SistemaArchivos::real().crearCarpeta(carpeta);
    const std::filesystem::path archivo = carpeta / ("informe-" + direccion + ".txt");
    SistemaArchivos::real().guardarAtomico(archivo, texto);
    return archivo;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return {};
  }
}

void InterfazQt::cursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void InterfazQt::cursorNormal() { QApplication::restoreOverrideCursor(); }

void InterfazQt::cerrarVentana() { ventana_.close(); }

}  // namespace tov
