// Start of the process: what the application object needs before the main window exists.
#pragma once
#include <QApplication>
#include <QFont>
#include <QStringList>
#include <filesystem>

namespace tov {

// Qt's Spanish catalogue, built into the program as a resource.
inline constexpr char kCatalogoQt[] = ":/traducciones/qtbase_es.qm";

// Regional settings, the title, the design's fonts (with their Liberation twins where the
// Windows fonts are missing) and Qt's own words in Spanish from the built-in catalogue.
void prepararAplicacion(QApplication& app);

// The sans-serif faces asked for in turn wherever the program sets a font.
const QStringList& familiasSinSerifa();
// A font asking for `primera`, then the rest of that chain, with a sans-serif hint.
QFont fuenteSinSerifa(const QString& primera);

// The folder of the running executable: the status file and the help live there.
std::filesystem::path carpetaEjecutable();

}  // namespace tov
