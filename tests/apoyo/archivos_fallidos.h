// A file layer that fails its n-th call (write, rename, removal, folder creation or flush),
// as a full disk or a file held by another program would.
#pragma once
#include <string>

#include "base/errores.h"
#include "base/sistema_archivos.h"

namespace tov::prueba {

class ArchivosFallidos : public SistemaArchivos {
 public:
  explicit ArchivosFallidos(int fallarEn) : fallarEn_(fallarEn) {}

  void crearNuevo(const std::filesystem::path& r, const ContenidoArchivo& b,
                  const std::filesystem::path& destino) override {
    paso("escribir", r);
    real().crearNuevo(r, b, destino);
  }
  void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) override {
    paso("mover", de);
    real().renombrar(de, a);
  }
  void eliminar(const std::filesystem::path& r) override {
    paso("eliminar", r);
    real().eliminar(r);
  }
  void crearCarpeta(const std::filesystem::path& r) override {
    paso("crear", r);
    real().crearCarpeta(r);
  }
  void sincronizarCarpeta(const std::filesystem::path& r) override {
    paso("sincronizar", r);
    real().sincronizarCarpeta(r);
  }
  int llamadas() const { return llamadas_; }
  bool fallo() const { return fallo_; }

 private:
  void paso(const char* que, const std::filesystem::path& r) {
    if (++llamadas_ == fallarEn_) {
      fallo_ = true;
      throw ErrorArchivo(std::string("Fallo simulado al ") + que + " " + r.string());
    }
  }
  int fallarEn_;
  int llamadas_ = 0;
  bool fallo_ = false;
};

}  // namespace tov::prueba
