// Paths between std::filesystem and Qt without losing bytes: the native encoding each way,
// and the system's own separator on the way in.
#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>

namespace tov {

inline QString rutaQt(const std::filesystem::path& p) {
#ifdef _WIN32
  return QString::fromStdWString(p.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(p.native()));
#endif
}

inline std::filesystem::path rutaDe(const QString& s) {
#ifdef _WIN32
  // Qt hands paths with '/'; every path shown must read as Windows writes it, C:\Users\...
  return std::filesystem::path(QDir::toNativeSeparators(s).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(s).toStdString());
#endif
}

}  // namespace tov
