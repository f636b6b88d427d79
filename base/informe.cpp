#include "base/informe.h"

#include <algorithm>

namespace tov {

std::string_view nombreNivel(Nivel nivel) {
  switch (nivel) {
    case Nivel::NoEscritos: return "datos no escritos";
    case Nivel::Cambiados: return "datos cambiados";
    case Nivel::Comprobaciones: return "comprobaciones";
    case Nivel::Rutina: return "rutina";
  }
  return {};
}

const std::vector<TipoAviso>& tiposDeAviso() {
  static const std::vector<TipoAviso> tipos = {
      {"materia_no_escrita", Nivel::NoEscritos, "materias no escritas en ASIGNOMT"},
      {"actividad_no_escrita", Nivel::NoEscritos, "actividades no escritas en ASIGNOMT"},
      {"materia_sin_codigo", Nivel::NoEscritos, "materias de grupo sin código, no escritas en ASIGT"},
      {"tutor_desconocido", Nivel::NoEscritos, "tutores no guardados en GRUPOST"},
      {"sesion_omitida", Nivel::NoEscritos, "sesiones no escritas en DIASHORAST"},
      {"fila_descartada", Nivel::NoEscritos, "filas de SOLUC no escritas"},
      {"profesor_vacio", Nivel::NoEscritos, "actividades escritas sin codigoProfesor"},
      {"aula_vacia", Nivel::NoEscritos, "actividades escritas sin codigoAula"},
      {"codigo_cambiado", Nivel::Cambiados, "códigos cambiados para que no se repitan"},
      {"departamento_desconocido", Nivel::Cambiados, "departamentos que no coinciden con ninguno"},
      {"carga_redondeada", Nivel::Cambiados, "cargas horarias redondeadas"},
      {"caracter_sustituido", Nivel::Cambiados, "caracteres sustituidos por '?'"},
      {"duracion_no_positiva", Nivel::Cambiados, "sesiones de duración cero o negativa"},
      {"grupo_abreviado", Nivel::Cambiados, "grupos devueltos con su código corto"},
      {"codificacion_cambiada", Nivel::Cambiados, "documentos escritos en otra codificación"},
      {"escenario_extrano", Nivel::Cambiados, "restos ajenos eliminados de la carpeta de trabajo"},
      {"recuperacion_ignorada", Nivel::Cambiados, "entradas de recuperación no usadas"},
      {"prefijo_wine_nuevo", Nivel::Comprobaciones, "carpetas de Wine que no existían"},
      {"clases_sin_asigt", Nivel::Comprobaciones, "clases colocadas sin fila en ASIGT"},
      {"asigt_sin_clases", Nivel::Comprobaciones, "materias de ASIGT sin ninguna clase colocada"},
      {"asigt_distinta", Nivel::Comprobaciones, "materias con otras sesiones que las de ASIGT"},
      {"asigt_sin_comprobar", Nivel::Comprobaciones, "comprobaciones con ASIGT no hechas"},
      {"texto_cortado", Nivel::Rutina, "textos recortados al ancho de su campo"},
      {"codigo_recortado", Nivel::Rutina, "códigos recortados a cuatro caracteres en ASIGT"},
  };
  return tipos;
}

const TipoAviso& tipoDeAviso(std::string_view tipo) {
  static const TipoAviso desconocido{"", Nivel::Cambiados, "otros avisos"};
  const auto& tipos = tiposDeAviso();
  auto it = std::find_if(tipos.begin(), tipos.end(), [&](const TipoAviso& t) { return t.tipo == tipo; });
  return it == tipos.end() ? desconocido : *it;
}

void Informe::avisar(std::string tipo, std::string mensaje, int linea) {
  avisos_.push_back({std::move(tipo), std::move(mensaje), linea, 0});
}

void Informe::avisarFila(std::string tipo, std::string mensaje, int fila) {
  avisos_.push_back({std::move(tipo), std::move(mensaje), 0, fila});
}

const std::string& Informe::claveTabla(const std::string& tabla) const {
  for (const auto& [t, clave] : claves_)
    if (t == tabla) return clave;
  return tabla;
}

void Informe::filas(const std::string& tabla, long numero, std::string clave) {
  if (!clave.empty()) claves_.emplace_back(tabla, std::move(clave));
  auto it = std::find_if(tablas_.begin(), tablas_.end(),
                         [&](const auto& t) { return t.first == tabla; });
  if (it != tablas_.end())
    it->second = numero;
  else
    tablas_.emplace_back(tabla, numero);
}

std::array<std::size_t, kNiveles> Informe::cuentas() const {
  std::array<std::size_t, kNiveles> n{};
  for (const auto& a : avisos_) ++n[static_cast<std::size_t>(a.nivel())];
  return n;
}

std::string Informe::resumen() const {
  static constexpr std::string_view kPalabras[kNiveles] = {"datos no escritos", "cambiados",
                                                           "comprobaciones", "de rutina"};
  const auto n = cuentas();
  std::string r;
  for (std::size_t i = 0; i < kNiveles; ++i) {
    if (n[i] == 0) continue;
    if (!r.empty()) r += " · ";
    r += std::to_string(n[i]) + " " + std::string(kPalabras[i]);
  }
  return r.empty() ? "sin avisos" : r;
}

std::string Informe::escribir(bool agrupar) const {
  std::string out;
  for (const auto& [tabla, numero] : tablas_)
    out += tabla + ": " + std::to_string(numero) + (numero == 1 ? " fila\n" : " filas\n");
  const auto n = cuentas();
  for (std::size_t nivel = 0; nivel < kNiveles; ++nivel) {
    if (n[nivel] == 0) continue;
    std::string titulo(nombreNivel(static_cast<Nivel>(nivel)));
    titulo[0] = static_cast<char>(titulo[0] - 'a' + 'A');
    out += "\n" + titulo + " (" + std::to_string(n[nivel]) + "):\n";
    // The kinds of this level in first-seen order, each with its entries.
    std::vector<std::pair<std::string_view, std::vector<const Aviso*>>> tipos;
    for (const auto& a : avisos_) {
      if (static_cast<std::size_t>(a.nivel()) != nivel) continue;
      auto it = std::find_if(tipos.begin(), tipos.end(), [&](const auto& t) { return t.first == a.tipo; });
      if (it == tipos.end()) it = tipos.insert(tipos.end(), {a.tipo, {}});
      it->second.push_back(&a);
    }
    for (const auto& [tipo, lista] : tipos) {
      if (!agrupar || lista.size() <= kSinAgrupar) {
        for (const Aviso* a : lista) out += "- " + a->mensaje + "\n";
        continue;
      }
      out += "- " + std::to_string(lista.size()) + " " + std::string(tipoDeAviso(tipo).resumen) +
             "; los primeros:\n";
      for (std::size_t i = 0; i < kEjemplos; ++i) out += "    " + lista[i]->mensaje + "\n";
      out += "    (y " + std::to_string(lista.size() - kEjemplos) + " más)\n";
    }
  }
  return out;
}

std::string Informe::texto() const { return escribir(true); }
std::string Informe::textoCompleto() const { return escribir(false); }

}  // namespace tov
