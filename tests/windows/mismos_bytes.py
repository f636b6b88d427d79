#!/usr/bin/env python3
"""Same bytes on both platforms: the Linux and the Windows command-line tools (the latter
under Wine) convert the sample school and a generated one; the tables and indexes must be
byte-identical but for their header dates, and the result documents identical but for the
export stamp.

    mismos_bytes.py LINUX_CLI WINDOWS_CLI WINE   (WINEPREFIX set, its wineserver running)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RAIZ = Path(__file__).resolve().parents[2]
# Where each file keeps the date of its last update: year-1900, month, day.
FECHAS = {".DBF": [(1, 4)], ".MDX": [(1, 4), (44, 47)]}


def sin_fechas(nombre: str, datos: bytes) -> bytes:
    b = bytearray(datos)
    for desde, hasta in FECHAS.get(Path(nombre).suffix.upper(), []):
        b[desde:hasta] = b"\0" * (hasta - desde)
    return bytes(b)


def sin_sello(datos: bytes) -> bytes:
    return re.sub(rb'FechaExportacion="[^"]*"', b'FechaExportacion=""', datos)


# Wine reads the command line in the locale's character set.
ENTORNO = {**os.environ, "LC_ALL": "C.UTF-8"}


def correr(orden, **kw):
    r = subprocess.run(orden, capture_output=True, env=ENTORNO, **kw)
    if r.returncode != 0:
        sys.exit(f"{orden} -> {r.returncode}\n{r.stdout.decode(errors='replace')}\n"
                 f"{r.stderr.decode(errors='replace')}")


def comparar_carpetas(a: Path, b: Path) -> int:
    fallos = 0
    nombres_a = sorted(p.name for p in a.iterdir() if p.is_file())
    nombres_b = sorted(p.name for p in b.iterdir() if p.is_file())
    if nombres_a != nombres_b:
        print(f"distintos archivos: {nombres_a} / {nombres_b}")
        return 1
    for n in nombres_a:
        if sin_fechas(n, (a / n).read_bytes()) != sin_fechas(n, (b / n).read_bytes()):
            print(f"distinto: {n}")
            fallos += 1
    return fallos


def main() -> int:
    linux, windows, wine = sys.argv[1:4]
    fallos = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # The third: paths and arguments beyond ASCII and beyond the ANSI code page.
        casos = {"ejemplo": tmp / "ejemplo", "generado": tmp / "generado",
                 "acentos": tmp / "Peñaflor € Ωμέγα 日本"}
        casos["ejemplo"].mkdir()
        shutil.copy(RAIZ / "tests/datos/ies_ejemplo.xml", casos["ejemplo"] / "centro.xml")
        for nombre, tamano in (("generado", "300"), ("acentos", "20")):
            correr([sys.executable, str(RAIZ / "bench/generar_centro.py"), tamano, str(casos[nombre])])
        for nombre, dir in casos.items():
            for lado, orden in (("L", [linux]), ("W", [wine, windows])):
                (dir / lado).mkdir()
                shutil.copy(dir / "centro.xml", dir / lado / "centro.xml")
                correr(orden + ["exportar", str(dir / lado / "centro.xml"), "--carpeta",
                                str(dir / lado / "XCAMBIO")])
            f = comparar_carpetas(dir / "L" / "XCAMBIO", dir / "W" / "XCAMBIO")
            print(f"{nombre}: tablas {'iguales' if f == 0 else 'DISTINTAS'}")
            fallos += f
            if (dir / "SOLUC.DBF").exists():
                for lado, orden in (("L", [linux]), ("W", [wine, windows])):
                    shutil.copy(dir / "SOLUC.DBF", dir / lado / "XCAMBIO" / "SOLUC.DBF")
                    correr(orden + ["importar", str(dir / lado / "centro.xml"), "--carpeta",
                                    str(dir / lado / "XCAMBIO")])
                a = sin_sello((dir / "L" / "ResultadoOrvantcentro.xml").read_bytes())
                b = sin_sello((dir / "W" / "ResultadoOrvantcentro.xml").read_bytes())
                print(f"{nombre}: documento {'igual' if a == b else 'DISTINTO'} ({len(a)} bytes)")
                fallos += a != b
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
