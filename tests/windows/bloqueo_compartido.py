#!/usr/bin/env python3
"""One folder lock for both platforms: while a Linux program holds a work folder, the Windows
converter under Wine is kept out of it, the other way round, and Windows against Windows; once
let go, each converts there and no lock file is left.

    bloqueo_compartido.py LINUX_BIN WINDOWS_BIN WINE   (WINEPREFIX set, its wineserver running)

LINUX_BIN and WINDOWS_BIN are the build folders' bin/, with transorvant-cli and sostener_carpeta.
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RAIZ = Path(__file__).resolve().parents[2]
LOCK = ".transorvant-bloqueo"
EN_USO = "está en uso por otra conversión"
EN_USO_ESTADO = 5  # held by another conversion: try again later


def convertir(orden, dir: Path):
    return subprocess.run(orden + ["exportar", str(dir / "centro.xml"), "--carpeta",
                                   str(dir / "XCAMBIO")], capture_output=True, timeout=300)


def caso(nombre, titular, conversor, dir: Path) -> int:
    fallos = 0
    sostener = subprocess.Popen(titular + [str(dir / "XCAMBIO")], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    linea = sostener.stdout.readline().decode(errors="replace").strip()
    if linea != "retenida":
        sostener.kill()
        print(f"{nombre}: the holder did not hold the folder: {linea!r} "
              f"{sostener.stderr.read().decode(errors='replace')}")
        return 1
    r = convertir(conversor, dir)
    texto = r.stderr.decode(errors="replace") + r.stdout.decode(errors="replace")
    if r.returncode != EN_USO_ESTADO or EN_USO not in texto:
        print(f"{nombre}: not kept out ({r.returncode}): {texto}")
        fallos += 1
    sostener.stdin.close()
    if sostener.wait(timeout=120) != 0:
        print(f"{nombre}: the holder ended with {sostener.returncode}")
        fallos += 1
    r = convertir(conversor, dir)
    if r.returncode != 0:
        print(f"{nombre}: once let go, the run failed ({r.returncode}): "
              f"{r.stderr.decode(errors='replace')}")
        fallos += 1
    if (dir / "XCAMBIO" / LOCK).exists():
        print(f"{nombre}: {LOCK} left behind")
        fallos += 1
    print(f"{nombre}: {'bien' if fallos == 0 else 'MAL'}")
    return fallos


def main() -> int:
    linux, windows, wine = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    fallos = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for i, (nombre, titular, conversor) in enumerate((
            ("Linux retiene, Windows espera", [str(linux / "sostener_carpeta")],
             [wine, str(windows / "transorvant-cli.exe")]),
            ("Windows retiene, Linux espera", [wine, str(windows / "sostener_carpeta.exe")],
             [str(linux / "transorvant-cli")]),
            ("Windows retiene, Windows espera", [wine, str(windows / "sostener_carpeta.exe")],
             [wine, str(windows / "transorvant-cli.exe")]),
        )):
            dir = tmp / f"caso{i}"
            (dir / "XCAMBIO").mkdir(parents=True)
            shutil.copy(RAIZ / "tests/datos/ies_ejemplo.xml", dir / "centro.xml")
            fallos += caso(nombre, titular, conversor, dir)
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
