// Debian's chromium, headless, for the tests that read pages as a browser builds them or
// print them to PDF.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "apoyo/carpeta_temporal.h"

namespace tov::prueba {

inline bool hayChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream s(path ? path : "");
  for (std::string dir; std::getline(s, dir, ':');)
    if (!dir.empty() && access((std::filesystem::path(dir) / "chromium").c_str(), X_OK) == 0) return true;
  return false;
}

inline const char* kOpcionesChromium =
    "timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
    "--disable-background-networking --disable-component-update --disable-sync ";

// `pagina` printed to PDF as its own style asks (A4 landscape here); empty when chromium
// failed.
inline std::string pdfDeChromium(const std::filesystem::path& pagina, const std::filesystem::path& perfil) {
  const std::filesystem::path pdf = pagina.parent_path() / (pagina.stem().string() + ".pdf");
  const std::string orden = std::string(kOpcionesChromium) + "--user-data-dir='" + perfil.string() +
                            "' --no-pdf-header-footer --print-to-pdf='" + pdf.string() + "' 'file://" +
                            pagina.string() + "' >/dev/null 2>&1";
  if (std::system(orden.c_str()) != 0) return {};
  return leerArchivo(pdf);
}

// The pages of a PDF that chromium wrote: its page objects ("/Type /Pages" is the tree).
inline std::size_t paginasDelPdf(const std::string& pdf) {
  std::size_t n = 0;
  for (std::size_t p = pdf.find("/Type /Page"); p != std::string::npos; p = pdf.find("/Type /Page", p + 1))
    if (pdf.compare(p, 12, "/Type /Pages") != 0) ++n;
  return n;
}

}  // namespace tov::prueba
