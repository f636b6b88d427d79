// Host mode on Windows: this test is the host. It opens a plain Win32 window, starts
// transorvant.exe with "exportar <its handle in hexadecimal>", checks that the converter
// becomes its borderless child at 0,0, destroys its own window and then reads back the status
// the converter left in Orvantis.ini beside its executable.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "apoyo/carpeta_temporal.h"

namespace fs = std::filesystem;
using namespace tov::prueba;

namespace {

// Lets both windows' messages flow while waiting.
void bombear(std::chrono::milliseconds tiempo) {
  const auto fin = std::chrono::steady_clock::now() + tiempo;
  while (std::chrono::steady_clock::now() < fin) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

BOOL CALLBACK primerHijo(HWND hijo, LPARAM dato) {
  *reinterpret_cast<HWND*>(dato) = hijo;
  return FALSE;
}

TEST(AnfitrionWindows, ElConvertidorEsHijoSinMarcoYDejaElEstadoAlCerrarseElAnfitrion) {
  CarpetaTemporal tmp;
  // A copy of the converter in a folder of the test's own: Orvantis.ini goes beside it.
  const fs::path exe = tmp / "transorvant.exe";
  fs::copy_file(fs::path(TOV_BIN) / "transorvant.exe", exe);

  WNDCLASSW clase{};
  clase.lpfnWndProc = DefWindowProcW;
  clase.hInstance = GetModuleHandleW(nullptr);
  clase.lpszClassName = L"AnfitrionDePrueba";
  RegisterClassW(&clase);
  HWND anfitrion = CreateWindowExW(0, L"AnfitrionDePrueba", L"Anfitrión", WS_OVERLAPPEDWINDOW,
                                   50, 50, 700, 400, nullptr, nullptr, clase.hInstance, nullptr);
  ASSERT_NE(anfitrion, nullptr);
  ShowWindow(anfitrion, SW_SHOW);

  wchar_t manejador[32];
  std::swprintf(manejador, 32, L"%llX", static_cast<unsigned long long>(
                                            reinterpret_cast<std::uintptr_t>(anfitrion)));
  std::wstring linea = L"\"" + exe.wstring() + L"\" exportar " + manejador;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  ASSERT_TRUE(CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             tmp.ruta().c_str(), &inicio, &proceso));

  HWND hijo = nullptr;
  for (int i = 0; i < 300 && !hijo; ++i) {
    bombear(std::chrono::milliseconds(100));
    EnumChildWindows(anfitrion, primerHijo, reinterpret_cast<LPARAM>(&hijo));
  }
  ASSERT_NE(hijo, nullptr) << "the converter never became a child of the host";
  EXPECT_EQ(GetAncestor(hijo, GA_PARENT), anfitrion);
  const LONG_PTR estilo = GetWindowLongPtrW(hijo, GWL_STYLE);
  EXPECT_EQ(estilo & WS_CAPTION, 0) << "no caption inside the host";
  RECT r{};
  GetWindowRect(hijo, &r);
  POINT esquina{r.left, r.top};
  ScreenToClient(anfitrion, &esquina);
  EXPECT_EQ(esquina.x, 0);
  EXPECT_EQ(esquina.y, 0);

  DestroyWindow(anfitrion);
  DWORD espera = WAIT_TIMEOUT;
  for (int i = 0; i < 300 && espera == WAIT_TIMEOUT; ++i) {
    bombear(std::chrono::milliseconds(50));
    espera = WaitForSingleObject(proceso.hProcess, 50);
  }
  // A converter left behind would keep the test's output open until ctest's own timeout.
  if (espera != WAIT_OBJECT_0) TerminateProcess(proceso.hProcess, 1);
  ASSERT_EQ(espera, WAIT_OBJECT_0) << "the converter did not end with its host";
  CloseHandle(proceso.hProcess);
  CloseHandle(proceso.hThread);

  char valor[16] = {};
  const std::string ini = (tmp / "Orvantis.ini").string();
  GetPrivateProfileStringA("Transformadores", "Transformado", "falta", valor, sizeof valor,
                           ini.c_str());
  EXPECT_STREQ(valor, "0") << "nothing converted: the status the host reads is 0";
}

}  // namespace
