// A window with one label, closed by a timer started once the label has been painted
// (milliseconds in argv[1]). On the first painting it prints "pintada" (the moment for a
// screenshot). The exit code tells whether the static platform plugin was the Windows one
// and the font has every character of the label.
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class TrasPintar : public QObject {
 public:
  explicit TrasPintar(int ms) : ms_(ms) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !pintada_) {
      pintada_ = true;
      // Queued: runs once the label's painting is done.
      QTimer::singleShot(0, [this] {
        std::printf("pintada\n");
        std::fflush(stdout);
        QTimer::singleShot(ms_, qApp, &QApplication::quit);
      });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  int ms_;
  bool pintada_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString texto = QStringLiteral("Pe\u00f1aflor \u20ac");

  QWidget ventana;
  ventana.setWindowTitle(QStringLiteral("humo_ventana"));
  auto* capa = new QVBoxLayout(&ventana);
  auto* etiqueta = new QLabel(texto);
  QFont letra = etiqueta->font();
  letra.setPointSize(28);
  etiqueta->setFont(letra);
  capa->addWidget(etiqueta);
  TrasPintar tras(argc > 1 ? std::atoi(argv[1]) : 1500);
  etiqueta->installEventFilter(&tras);
  ventana.resize(420, 160);
  ventana.show();
  const int salida = app.exec();

  if (QGuiApplication::platformName() != QLatin1String("windows")) {
    std::fprintf(stderr, "platform plugin: %s\n", qPrintable(QGuiApplication::platformName()));
    return 2;
  }
  const QString familia = QFontInfo(etiqueta->font()).family();
  const QFontMetrics medidas(etiqueta->font());
  for (const QChar c : texto) {
    if (!medidas.inFont(c)) {
      std::fprintf(stderr, "font %s lacks U+%04X\n", qPrintable(familia), c.unicode());
      return 3;
    }
  }
  if (etiqueta->text() != texto) return 4;
  std::printf("font: %s\nstyle: %s\n", qPrintable(familia), qPrintable(app.style()->name()));
  return salida;
}
