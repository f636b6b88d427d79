#include "app/aplicacion.h"

#include <QFont>
#include <QTranslator>
#include <clocale>

#include "app/interfaz_qt.h"
#include "app/rutas_qt.h"

namespace tov {

const QStringList& familiasSinSerifa() {
  // MS Sans Serif is the design's; Windows without it (Wine) has Tahoma or Segoe UI, Linux the
  // Liberation and DejaVu faces. Every one is sans-serif, so a missing face never gives a serif.
  static const QStringList familias = {
      QStringLiteral("MS Sans Serif"),   QStringLiteral("Tahoma"),
      QStringLiteral("Segoe UI"),        QStringLiteral("Arial"),
      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  return familias;
}

QFont fuenteSinSerifa(const QString& primera) {
  QFont f;
  QStringList familias = familiasSinSerifa();
  familias.removeAll(primera);
  familias.prepend(primera);
  f.setFamilies(familias);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

void prepararAplicacion(QApplication& app) {
  // The decimal separator of weekly hours and the export's date format follow the user.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QString::fromLatin1(kTituloAplicacion));
  // Liberation Sans has Arial's metrics and is the nearest to MS Sans Serif at 8 point.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  // The boxes and dialogs take the application's font: the same chain, at the system's size
  // (a default QFont carries the application's own).
  QApplication::setFont(fuenteSinSerifa(familiasSinSerifa().first()));
  // Qt's own words (the boxes' "Mostrar detalles...", the file dialog) in Spanish whatever
  // the locale: the catalogue is built into the program, so Windows needs no Qt translations.
  auto* traductor = new QTranslator(&app);
  if (traductor->load(QString::fromLatin1(kCatalogoQt))) QApplication::installTranslator(traductor);
  else delete traductor;
}

std::filesystem::path carpetaEjecutable() {
  return rutaDe(QCoreApplication::applicationDirPath());
}

}  // namespace tov
