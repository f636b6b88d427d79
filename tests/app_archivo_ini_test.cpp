/*
 * Tests the INI value setter in two layers. fijarValorIni is checked on in-memory text against a
 * table of before and after texts. escribirValorIni is checked on a real file across ANSI, UTF-8
 * with and without BOM, and UTF-16 LE and BE, plus permission, read-only, folder-in-the-way and
 * injected-failure cases. enBytes turns each case's UTF-16 text into file bytes; valorLeido reads
 * the key back the way the Windows profile reader would, and on Windows valorDeWindows asks the
 * system itself. Every file test also checks that the mode is kept and that the folder holds only
 * the INI afterwards.
 */
#include "app/archivo_ini.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/errores.h"
#include "apoyo/archivos_fallidos.h"
#include "apoyo/carpeta_temporal.h"

namespace tov {
namespace {

using prueba::CarpetaTemporal;
using prueba::escribirArchivo;
using prueba::leerArchivo;

// One in-memory case: `nombre` becomes the instance name through the name generator below, so it
// must be a valid test identifier.
struct CasoIni {
  const char* nombre;
  std::string antes;
  std::string despues;  // after setting Transformadores/Transformado=1
};

// Lets gtest print a failing case by its name rather than dumping its bytes.
std::ostream& operator<<(std::ostream& os, const CasoIni& c) { return os << c.nombre; }

class FijarValorIni : public testing::TestWithParam<CasoIni> {};

// Only the Transformado value of the first Transformadores section may change or be added; every
// other byte, line ending and section must come back as it was.
TEST_P(FijarValorIni, cambiaSoloLaClave) {
  const CasoIni& c = GetParam();
  EXPECT_EQ(fijarValorIni(c.antes, "Transformadores", "Transformado", "1"), c.despues);
}

// The cases pin down the rules: section and key match ignoring ASCII case and surrounding blanks;
// only the first section and its first key are changed; a trailing "; nota" after the old value
// goes with it. A missing key goes right after the section's last non-blank line, so "; fin" then
// "Transformado=1" comes before the two blank lines. Line endings follow the text, with CRLF when
// it has none. A commented ";Transformado=0" does not count, and 8-bit bytes pass through.
INSTANTIATE_TEST_SUITE_P(
    Casos, FijarValorIni,
    testing::Values(
        CasoIni{"vacio", "", "[Transformadores]\r\nTransformado=1\r\n"},
        CasoIni{"valorEnSuSitioCRLF",
                "; host\r\n[Otra]\r\na=1\r\n\r\n[transformadores]\r\nX=2\r\ntransformado=0\r\nY=3\r\n",
                "; host\r\n[Otra]\r\na=1\r\n\r\n[transformadores]\r\nX=2\r\ntransformado=1\r\nY=3\r\n"},
        CasoIni{"blancosAlrededorSeConservan",
                "[ TRANSFORMADORES ]\n  TRANSFORMADO = -1   ; nota\nz=9",
                "[ TRANSFORMADORES ]\n  TRANSFORMADO = 1\nz=9"},
        CasoIni{"primeraSeccionYPrimeraClaveGanan",
                "[Transformadores]\nTransformado=0\nTransformado=5\n[Transformadores]\nTransformado=7\n",
                "[Transformadores]\nTransformado=1\nTransformado=5\n[Transformadores]\nTransformado=7\n"},
        CasoIni{"claveNuevaTrasLaUltimaLineaDeSuSeccion",
                "[Transformadores]\nOtra=4\n; fin\n\n\n[Despues]\nb=2\n",
                "[Transformadores]\nOtra=4\n; fin\nTransformado=1\n\n\n[Despues]\nb=2\n"},
        CasoIni{"claveConOtroNombreParecido",
                "[Transformadores]\r\nTransformados=0\r\nTransformado_=0\r\n",
                "[Transformadores]\r\nTransformados=0\r\nTransformado_=0\r\nTransformado=1\r\n"},
        CasoIni{"seccionAlFinalSinSaltoFinal",
                "[Transformadores]\nOtra=4",
                "[Transformadores]\nOtra=4\nTransformado=1\n"},
        CasoIni{"cabeceraSinSaltoFinal",
                "[a]\r\n[Transformadores]",
                "[a]\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoIni{"seccionNuevaTrasUltimaLineaSinSalto",
                "[Otra]\nclave=valor",
                "[Otra]\nclave=valor\n[Transformadores]\nTransformado=1\n"},
        CasoIni{"seccionNuevaSinLineaEnBlanco",
                "[Otra]\r\nclave=valor\r\n",
                "[Otra]\r\nclave=valor\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoIni{"sinSaltosUsaCRLF", "; solo", "; solo\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoIni{"comentarioConLaClaveNoCuenta",
                "[Transformadores]\n;Transformado=0\n",
                "[Transformadores]\n;Transformado=0\nTransformado=1\n"},
        CasoIni{"bytesDe8BitsIntactos",
                "[Ni\xF1os]\nA\xF1o=1\xE9\n[Transformadores]\nTransformado=\n",
                "[Ni\xF1os]\nA\xF1o=1\xE9\n[Transformadores]\nTransformado=1\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// What the folder holds, by name.
std::vector<std::string> nombresEn(const std::filesystem::path& carpeta) {
  std::vector<std::string> nombres;
  // Directory order is unspecified; every comparison below expects a single name, so order never
  // matters.
  for (const auto& e : std::filesystem::directory_iterator(carpeta))
    nombres.push_back(e.path().filename().string());
  return nombres;
}

enum class Codificacion { ansi, utf8, utf8Bom, utf16Le, utf16Be };

// The text as a file's bytes. ANSI takes each unit as its byte (Windows-1252 here).
std::string enBytes(Codificacion c, std::u16string_view texto) {
  // Each case's text is written as UTF-16 units and encoded here, so one case table can serve
  // every encoding.
  std::string r;
  // The three BOM encodings start with their mark; ANSI and plain UTF-8 start empty.
  if (c == Codificacion::utf8Bom) r = "\xEF\xBB\xBF";
  if (c == Codificacion::utf16Le) r = "\xFF\xFE";
  if (c == Codificacion::utf16Be) r = "\xFE\xFF";
  for (char16_t u : texto) {
    switch (c) {
      case Codificacion::ansi:
        // A unit above 0xFF fails the test but still appends its truncated byte, so the comparison
        // goes on.
        if (u > 0xFF) ADD_FAILURE() << "no es un byte: " << unsigned(u);
        r += char(u);
        break;
      case Codificacion::utf8:
      case Codificacion::utf8Bom:  // the cases hold no surrogates
        if (u < 0x80) {
          r += char(u);
        } else if (u < 0x800) {
          // Two-byte UTF-8: ñ (0xF1) gives 0xC0|3 = 0xC3 and 0x80|0x31 = 0xB1, that is C3 B1.
          r += char(0xC0 | u >> 6);
          r += char(0x80 | (u & 0x3F));
        } else {
          // Three-byte UTF-8: € (0x20AC) gives 0xE2, 0x80|(0x82&0x3F) = 0x82, 0x80|0x2C = 0xAC.
          r += char(0xE0 | u >> 12);
          r += char(0x80 | (u >> 6 & 0x3F));
          r += char(0x80 | (u & 0x3F));
        }
        break;
      case Codificacion::utf16Le:
        // Little-endian puts the low byte first; big-endian reverses the pair.
        r += char(u & 0xFF);
        r += char(u >> 8);
        break;
      case Codificacion::utf16Be:
        r += char(u >> 8);
        r += char(u & 0xFF);
        break;
    }
  }
  return r;
}

// Trims only spaces and tabs, the blanks the INI rules allow around names and values.
std::u16string_view recortar16(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// `b` is always an ASCII literal in the calls below, so folding a-z alone is enough for both
// sides.
bool igualesSinMayusculas16(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - u'a' + u'A') : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 'a' + 'A') : b[i];
    if (x != char16_t(y)) return false;
  }
  return true;
}

// Transformadores/Transformado as the Windows profile reader finds it: the text decoded by its
// BOM (UTF-8's multi-byte letters never look like ASCII, so its bytes serve as units), lines
// split at CR or LF, the first section of that name, its first such key, the value trimmed.
std::string valorLeido(const std::string& bytes) {
  std::u16string t;
  const auto b = [&](std::size_t i) { return char16_t(static_cast<unsigned char>(bytes[i])); };
  // A UTF-16 BOM decides the byte order; a lone odd last byte is dropped by the `i + 1 < size`
  // bound.
  if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
    const bool le = bytes[0] == '\xFF';
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      t += le ? char16_t(b(i) | b(i + 1) << 8) : char16_t(b(i) << 8 | b(i + 1));
  } else {
    // Anything else is read byte by byte after skipping a UTF-8 BOM, so ANSI bytes map to the same
    // code points.
    for (std::size_t i = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < bytes.size(); ++i)
      t += b(i);
  }
  bool enSeccion = false;
  // The `<=` lets a last line without an ending be read. With CRLF, the LF yields an empty line,
  // which matches nothing.
  for (std::size_t i = 0; i <= t.size();) {
    std::size_t fin = t.find_first_of(u"\r\n", i);
    if (fin == std::u16string::npos) fin = t.size();
    const std::u16string_view linea = recortar16(std::u16string_view(t).substr(i, fin - i));
    i = fin + 1;
    if (!linea.empty() && linea.front() == u'[') {
      // A second header after the matching section ends the search, so a later duplicate section
      // is never read.
      if (enSeccion) break;
      // A header lacking ']' makes find return npos, and substr then takes the rest of the line as
      // the name.
      enSeccion = igualesSinMayusculas16(recortar16(linea.substr(1, linea.find(u']') - 1)),
                                         "Transformadores");
    } else if (std::size_t igual = linea.find(u'='); enSeccion && igual != linea.npos &&
               igualesSinMayusculas16(recortar16(linea.substr(0, igual)), "Transformado")) {
      std::string valor;
      // Non-ASCII value units become '?', enough to tell "1" and "0" apart.
      for (char16_t u : recortar16(linea.substr(igual + 1))) valor += u < 0x80 ? char(u) : '?';
      return valor;
    }
  }
  // Sentinel for a missing key; it is also what valorDeWindows passes as the default.
  return "(sin clave)";
}

#ifdef _WIN32
// The same key read by Windows itself (Wine's reader under the cross-built tests).
std::string valorDeWindows(const std::filesystem::path& ruta) {
  wchar_t buf[64] = {};
  // The return is the count of characters copied, without the terminator, so the loop reads just
  // the value.
  const DWORD n = GetPrivateProfileStringW(L"Transformadores", L"Transformado", L"(sin clave)",
                                           buf, 64, ruta.c_str());
  std::string valor;
  for (DWORD i = 0; i < n; ++i) valor += buf[i] < 0x80 ? static_cast<char>(buf[i]) : '?';
  return valor;
}
#endif

using std::filesystem::perms;

// One file case: the text as UTF-16 units, the encoding to store it in, and whether the write must
// succeed.
struct CasoArchivo {
  const char* nombre;
  Codificacion codificacion;
  std::u16string antes;
  std::u16string despues;  // after Transformado=1; `antes` when the file must stay
  bool seEscribe = true;
  perms modo = perms::unknown;  // set on the file before the write
  // Bytes added after encoding: "A" leaves a UTF-16 file with an odd length, half a character.
  std::string sobrante = {};    // raw bytes after the text
};

std::ostream& operator<<(std::ostream& os, const CasoArchivo& c) { return os << c.nombre; }

class EscribirValorIniEnArchivo : public testing::TestWithParam<CasoArchivo> {};

TEST_P(EscribirValorIniEnArchivo, cambiaSoloElValorEnLaCodificacionDelArchivo) {
  const CasoArchivo& c = GetParam();
  CarpetaTemporal tmp;
  const auto ruta = tmp / "Orvantis.ini";
  // The raw tail is appended to both the before and the expected bytes, since a refused write
  // leaves it.
  const std::string antes = enBytes(c.codificacion, c.antes) + c.sobrante;
  escribirArchivo(ruta, antes);
  if (c.modo != perms::unknown) std::filesystem::permissions(ruta, c.modo);
  const perms modoAntes = std::filesystem::status(ruta).permissions();
#ifndef _WIN32
  // On POSIX the requested mode must really be in place; on Windows only the read-only bit maps,
  // so only the later before-and-after check applies.
  if (c.modo != perms::unknown) {
    ASSERT_EQ(modoAntes, c.modo);
  }
#endif

  if (c.seEscribe) {
    EXPECT_NO_THROW(escribirValorIni(ruta, "Transformadores", "Transformado", "1"));
  } else {
    // A refused write must throw ErrorArchivo with exactly this message and leave the bytes
    // compared below unchanged.
    try {
      escribirValorIni(ruta, "Transformadores", "Transformado", "1");
      ADD_FAILURE() << "se esperaba un error";
    } catch (const ErrorArchivo& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + ruta.string());
    }
  }

  const std::string despues = leerArchivo(ruta);
  EXPECT_EQ(despues, enBytes(c.codificacion, c.despues) + c.sobrante);
  // Every refused case stores Transformado=0, so reading "0" shows the old value is still there.
  EXPECT_EQ(valorLeido(despues), c.seEscribe ? "1" : "0");  // the refused cases hold 0
#ifdef _WIN32
  if (c.seEscribe) EXPECT_EQ(valorDeWindows(ruta), "1");
#endif
  // The rewrite must keep the file's permissions, such as 0600, instead of taking the defaults of
  // a new file.
  EXPECT_EQ(std::filesystem::status(ruta).permissions(), modoAntes);
  EXPECT_EQ(nombresEn(tmp.ruta()), std::vector<std::string>{"Orvantis.ini"}) << "nothing written aside is left";
  // Writable again, so that Windows lets the folder be removed.
  std::filesystem::permissions(ruta, perms::owner_write, std::filesystem::perm_options::add);
}

// Same cases in every encoding, including lone surrogates and an emoji in UTF-16, which must pass
// through untouched.
INSTANTIATE_TEST_SUITE_P(
    Codificaciones, EscribirValorIniEnArchivo,
    testing::Values(
        CasoArchivo{"utf8ConBomCRLF", Codificacion::utf8Bom,
                    u"[Transformadores]\r\nTransformado=0\r\n[Año]\r\nRuta=C:\\Niños\r\n",
                    u"[Transformadores]\r\nTransformado=1\r\n[Año]\r\nRuta=C:\\Niños\r\n"},
        CasoArchivo{"utf8SinBomLF", Codificacion::utf8,
                    u"; Configuración\n[Transformadores]\nOtra=é\n",
                    u"; Configuración\n[Transformadores]\nOtra=é\nTransformado=1\n"},
        CasoArchivo{"utf16LeConBomCRLF", Codificacion::utf16Le,
                    u"[Año]\r\nCurso=2024 €\r\n[transformadores]\r\n  TRANSFORMADO = -1\r\n",
                    u"[Año]\r\nCurso=2024 €\r\n[transformadores]\r\n  TRANSFORMADO = 1\r\n"},
        CasoArchivo{"utf16LeSeccionNueva", Codificacion::utf16Le,
                    u"[Otra]\r\nNombre=Ñandú",
                    u"[Otra]\r\nNombre=Ñandú\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoArchivo{"utf16BeConBomLF", Codificacion::utf16Be,
                    u"[Transformadores]\nOtra=ü\n\n[Después]\nb=2\n",
                    u"[Transformadores]\nOtra=ü\nTransformado=1\n\n[Después]\nb=2\n"},
        CasoArchivo{"utf16SustitutosSueltosIntactos", Codificacion::utf16Le,
                    u"[Raro]\r\nx=\xD800y\r\nz=\xDC00\r\ncara=😀\r\nfin=\xD83D",
                    u"[Raro]\r\nx=\xD800y\r\nz=\xDC00\r\ncara=😀\r\nfin=\xD83D"
                    u"\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoArchivo{"ansiWindows1252CRLF", Codificacion::ansi,
                    u"[Año]\r\nCurso=\x80 5\r\n[Transformadores]\r\nTransformado=0\r\n",
                    u"[Año]\r\nCurso=\x80 5\r\n[Transformadores]\r\nTransformado=1\r\n"},
        CasoArchivo{"soloLecturaNoSeToca", Codificacion::ansi,
                    u"[Transformadores]\nTransformado=0\n", u"[Transformadores]\nTransformado=0\n",
                    false, perms::owner_read | perms::group_read | perms::others_read},
        CasoArchivo{"modo0600SeConserva", Codificacion::ansi,
                    u"[Transformadores]\r\nTransformado=0\r\n",
                    u"[Transformadores]\r\nTransformado=1\r\n", true,
                    perms::owner_read | perms::owner_write},
        CasoArchivo{"utf16ConMedioCaracterFinalNoSeToca", Codificacion::utf16Le,
                    u"[Transformadores]\r\nTransformado=0\r\n",
                    u"[Transformadores]\r\nTransformado=0\r\n", false, perms::unknown, "A"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(EscribirValorIni, creaElArchivoYLuegoLoCambia) {
  CarpetaTemporal tmp;
  const auto ruta = tmp / "Orvantis.ini";
  // A missing file is created with CRLF endings; the second call then replaces the value in place.
  escribirValorIni(ruta, "Transformadores", "Transformado", "-1");
  EXPECT_EQ(leerArchivo(ruta), "[Transformadores]\r\nTransformado=-1\r\n");
  escribirValorIni(ruta, "Transformadores", "Transformado", "0");
  EXPECT_EQ(leerArchivo(ruta), "[Transformadores]\r\nTransformado=0\r\n");
  EXPECT_EQ(nombresEn(tmp.ruta()), std::vector<std::string>{"Orvantis.ini"}) << "nothing written aside is left";
}

TEST(EscribirValorIni, unaCarpetaEnSuLugarDaElMensajeYNoToca) {
  CarpetaTemporal tmp;
  const auto ruta = tmp / "Orvantis.ini";
  // A folder under the INI's name must give the usual message and still be a folder afterwards.
  std::filesystem::create_directory(ruta);
  try {
    escribirValorIni(ruta, "Transformadores", "Transformado", "1");
    FAIL() << "se esperaba un error";
  } catch (const ErrorArchivo& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ruta.string());
  }
  EXPECT_TRUE(std::filesystem::is_directory(ruta));
  EXPECT_EQ(nombresEn(tmp.ruta()), std::vector<std::string>{"Orvantis.ini"}) << "nothing written aside is left";
}

TEST(EscribirValorIni, unFalloAlEscribirDejaElArchivoComoEstaba) {
  CarpetaTemporal tmp;
  const auto ruta = tmp / "Orvantis.ini";
  const std::string antes = "[Transformadores]\nTransformado=0\n[Otra]\nx=1\n";
  escribirArchivo(ruta, antes);
  // Call 1 is crearNuevo and call 2 is renombrar on the failing layer. Either failure must leave
  // the old bytes and no temporary file beside them.
  for (int n : {1, 2}) {  // the write aside, then the move over the old file
    SCOPED_TRACE(n);
    prueba::ArchivosFallidos fallidos(n);
    EXPECT_THROW(escribirValorIni(ruta, "Transformadores", "Transformado", "1", fallidos),
                 ErrorArchivo);
    EXPECT_EQ(leerArchivo(ruta), antes);
    EXPECT_EQ(nombresEn(tmp.ruta()), std::vector<std::string>{"Orvantis.ini"}) << "nothing written aside is left";
  }
}

}  // namespace
}  // namespace tov
