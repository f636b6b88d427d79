/*
 * Reads the environment variables through which tests answer for the user: the path a dialog
 * returns, whether boxes are accepted and links followed, and a comma-separated list from
 * TOV_PRUEBA_PULSAR. With TOV_SIN_RESPUESTAS_PRUEBA defined, every answer is empty or false.
 */
#include "app/respuestas_prueba.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tov::prueba {

#ifdef TOV_SIN_RESPUESTAS_PRUEBA
// Package builds: nothing in the environment can answer for the user of an installed program.
std::optional<std::string> respuestaDialogo() { return std::nullopt; }
bool aceptarMensajes() { return false; }
bool seguirEnlaces() { return false; }
QStringList botonesAPulsar() { return {}; }
#else
std::optional<std::string> respuestaDialogo() {
  if (!qEnvironmentVariableIsSet("TOV_PRUEBA_DIALOGO")) return std::nullopt;
  const QByteArray valor = qgetenv("TOV_PRUEBA_DIALOGO");
  // "cancelar" becomes an empty string, which elegirArchivo takes as a cancelled dialog.
  if (valor == "cancelar") return std::string();
  return valor.toStdString();
}

bool aceptarMensajes() {
  const QByteArray valor = qgetenv("TOV_PRUEBA_MENSAJES");
  return valor == "aceptar" || valor == "enlaces";
}

bool seguirEnlaces() { return qgetenv("TOV_PRUEBA_MENSAJES") == "enlaces"; }

QStringList botonesAPulsar() {
  return QString::fromLocal8Bit(qgetenv("TOV_PRUEBA_PULSAR")).split(',', Qt::SkipEmptyParts);
}
#endif

}  // namespace tov::prueba
