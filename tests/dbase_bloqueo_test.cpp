// Shared and exclusive use between processes: a child process holds the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {

using prueba::CarpetaTemporal;

// A process that opens the table, says so through a pipe and keeps it open until told.
class Poseedor {
 public:
  // Forks a child that opens the table with the given access, reports success ('1') or a throw
  // ('0') through the listo_ pipe, and then blocks reading fin_ so the table stays open until
  // soltar writes a byte; the parent waits for that one byte before returning.
  Poseedor(const std::filesystem::path& carpeta, const char* tabla, Access acceso) {
    if (::pipe(listo_) != 0 || ::pipe(fin_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      char r = '1';
      try {
        DbfTable t = DbfTable::open(carpeta, tabla, acceso, SistemaArchivos::real());
        (void)!::write(listo_[1], &r, 1);
        (void)!::read(fin_[0], &r, 1);
      } catch (...) {
        r = '0';
        (void)!::write(listo_[1], &r, 1);
      }
      ::_exit(0);
    }
    char r = '0';
    // Only a full one-byte read of '1' counts as open, so a child whose open threw leaves abierta_
    // false.
    abierta_ = ::read(listo_[0], &r, 1) == 1 && r == '1';
  }
  ~Poseedor() { soltar(); }
  bool abierta() const { return abierta_; }
  void soltar() {
    // Returning when pid_ is not positive makes a second call, such as the destructor after an
    // explicit soltar, do nothing instead of waiting and closing the pipes twice.
    if (pid_ <= 0) return;
    char c = 'x';
    (void)!::write(fin_[1], &c, 1);
    int estado;
    ::waitpid(pid_, &estado, 0);
    pid_ = -1;
    for (int fd : {listo_[0], listo_[1], fin_[0], fin_[1]}) ::close(fd);
  }

 private:
  int listo_[2], fin_[2];
  pid_t pid_ = -1;
  bool abierta_ = false;
};

// One row of the access table: what the child holds, what this process then asks for, and whether
// that open should succeed.
struct Caso {
  const char* nombre;
  Access delOtro;
  Access nuestro;
  bool abre;
};

TEST(DbaseBloqueo, OtroProcesoQueTieneLaTabla) {
  // Only shared against shared may open; every pairing that includes an exclusive side must throw
  // ErrorEnUso.
  const Caso casos[] = {
      {"exclusiva contra exclusiva", Access::Exclusive, Access::Exclusive, false},
      {"exclusiva contra compartida", Access::Exclusive, Access::Shared, false},
      {"compartida contra exclusiva", Access::Shared, Access::Exclusive, false},
      {"compartida contra compartida", Access::Shared, Access::Shared, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaTemporal dir;
    DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
    const auto dbf = dir / "PROFT.DBF";
    EXPECT_FALSE(DbfTable::isHeldByOther(dbf));
    Poseedor otro(dir.ruta(), "PROFT", c.delOtro);
    ASSERT_TRUE(otro.abierta());
    EXPECT_TRUE(DbfTable::isHeldByOther(dbf));
    if (c.abre) {
      EXPECT_NO_THROW(DbfTable::open(dir.ruta(), "PROFT", c.nuestro, SistemaArchivos::real()));
    } else {
      try {
        DbfTable::open(dir.ruta(), "PROFT", c.nuestro, SistemaArchivos::real());
        ADD_FAILURE() << "se abrió";
      } catch (const ErrorEnUso& e) {
        EXPECT_EQ(std::string(e.what()), "La tabla " + dbf.string() + " está en uso por otro programa");
      }
    }
    // Creating over the table counts as a use too, so it fails in all four cases while the child
    // holds the file.
    EXPECT_THROW(DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real()),
                                  ErrorEnUso);
    otro.soltar();
    EXPECT_FALSE(DbfTable::isHeldByOther(dbf));
    EXPECT_NO_THROW(DbfTable::open(dir.ruta(), "PROFT", Access::Exclusive,
                                   SistemaArchivos::real()));
  }
}

TEST(DbaseBloqueo, NuestraTablaExclusivaCierraElPasoAOtroProceso) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  DbfTable nuestra = DbfTable::open(dir.ruta(), "PROFT", Access::Exclusive,
                                    SistemaArchivos::real());
  {
    Poseedor otro(dir.ruta(), "PROFT", Access::Shared);
    EXPECT_FALSE(otro.abierta());
  }
  nuestra.close();  // the lock goes with the close
  Poseedor otro(dir.ruta(), "PROFT", Access::Shared);
  EXPECT_TRUE(otro.abierta());
}

TEST(DbaseBloqueo, UnArchivoQueNoExisteNoEstaRetenido) {
  CarpetaTemporal dir;
  EXPECT_FALSE(DbfTable::isHeldByOther(dir / "NADA.DBF"));
}

}  // namespace
}  // namespace tov
