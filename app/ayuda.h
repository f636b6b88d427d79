// Which help F1 opens. The school system's ZETRA.chm beside the program comes first, as the
// window's design names it; when there is none, the program's own guide that the packages
// install: transorvant.chm beside the program on Windows, ayuda.html elsewhere.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

namespace tov {

inline constexpr char kArchivoAyuda[] = "ZETRA.chm";
// The program's own guide: compiled beside the .exe, and as a page in the packages.
inline constexpr char kAyudaPropiaChm[] = "transorvant.chm";
inline constexpr char kAyudaPropiaHtml[] = "ayuda.html";

enum class SistemaAyuda { Windows, Linux };

#ifdef _WIN32
inline constexpr SistemaAyuda kSistemaAyuda = SistemaAyuda::Windows;
#else
inline constexpr SistemaAyuda kSistemaAyuda = SistemaAyuda::Linux;
#endif

// Where the help may be, in the order it is looked for, for a program in `carpeta`.
std::vector<std::filesystem::path> candidatosAyuda(const std::filesystem::path& carpeta,
                                                   SistemaAyuda sistema = kSistemaAyuda);

// The first of them that is a regular file (a folder of that name is no help).
std::optional<std::filesystem::path> archivoAyuda(const std::filesystem::path& carpeta,
                                                  SistemaAyuda sistema = kSistemaAyuda);

// The help F1 opens; when there is none (an installation missing its files), an Error whose
// message names the folder, for the window's error box.
std::filesystem::path ayudaQueAbrir(const std::filesystem::path& carpeta,
                                    SistemaAyuda sistema = kSistemaAyuda);

// Opens it with the desktop's viewer for its type (Qt: app/ayuda_qt.cpp).
void abrirAyuda(const std::filesystem::path& carpeta);

}  // namespace tov
