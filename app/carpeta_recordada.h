// The folder of the last document the user confirmed, kept between runs: host mode starts a
// new process for every conversion, and each should open where the last one left off.
#pragma once
#include <filesystem>

namespace tov {

// The folder kept in `carpetaEstado`, or nothing when none was kept or it is no longer a folder.
std::filesystem::path carpetaRecordada(const std::filesystem::path& carpetaEstado);

// Keeps `carpeta` in `carpetaEstado` (created when missing), replacing the one kept before.
// Throws tov::Error when it cannot be written.
void recordarCarpeta(const std::filesystem::path& carpetaEstado, const std::filesystem::path& carpeta);

}  // namespace tov
