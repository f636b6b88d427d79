// Typed errors of the core. Every message is complete Spanish text in UTF-8 that names
// the file, element or row; the window and the command line show it as it is.
#pragma once
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tov {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The centre document cannot be used (not well-formed, wrong root, external entities...).
class ErrorXml : public Error {
 public:
  using Error::Error;
};

// A dBase table cannot be read or written (missing, corrupt, no such field...).
class ErrorTabla : public Error {
 public:
  using Error::Error;
};

// A table the run needs is not there at all: no input rather than a fault.
class ErrorFaltaTabla : public ErrorTabla {
 public:
  ErrorFaltaTabla(const std::string& mensaje, std::string ruta) : ErrorTabla(mensaje), ruta_(std::move(ruta)) {}
  const std::string& ruta() const { return ruta_; }  // UTF-8

 private:
  std::string ruta_;
};

// A table or the work folder is held by another program or conversion.
class ErrorEnUso : public Error {
 public:
  using Error::Error;
};

// A file or folder cannot be written, moved or removed; the system's reason, when it gave
// one, kept apart for callers that tell it in other words.
class ErrorArchivo : public Error {
 public:
  using Error::Error;
  ErrorArchivo(const std::string& mensaje, std::error_code codigo) : Error(mensaje), codigo_(codigo) {}
  const std::error_code& codigo() const { return codigo_; }

 private:
  std::error_code codigo_;
};

// Bad values in an otherwise readable document (Horas, times...).
class ErrorDatos : public Error {
 public:
  using Error::Error;
};

}  // namespace tov
