#!/usr/bin/env python3
# The program's own help: the text the packages carry is made right from the page
# (scripts/ayuda-texto), the page and its .chm table of contents point at places that exist,
# and a real browser (headless chromium) builds and draws the page.
#
#   python3 tests/ayuda_test.py [-v]
import html.parser
import os
import re
import runpy
import shutil
import struct
import subprocess
import tempfile
import types
import unittest

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AYUDA = os.path.join(RAIZ, "docs", "ayuda")
PAGINA = os.path.join(AYUDA, "ayuda.html")


def cargar_conversor():
    # The script has no .py name: run it as a module that is not __main__ and keep its names.
    ruta = os.path.join(RAIZ, "scripts", "ayuda-texto")
    return types.SimpleNamespace(**runpy.run_path(ruta, run_name="ayuda_texto"))


conversor = cargar_conversor()


def leer(ruta):
    with open(ruta, encoding="utf-8") as f:
        return f.read()


class Ids(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.h2, self.enlaces = set(), [], []
        self._en_h2 = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "h2":
            self._en_h2 = True
            self.h2.append("")
        if tag == "a" and "href" in a:
            self.enlaces.append(a["href"])

    def handle_endtag(self, tag):
        if tag == "h2":
            self._en_h2 = False

    def handle_data(self, data):
        if self._en_h2:
            self.h2[-1] += data


def ids_de(texto_html):
    p = Ids()
    p.feed(texto_html)
    return p


class TextoDeLaAyuda(unittest.TestCase):
    # (name, page fragment, text expected). Each case is one way the conversion can go wrong.
    CASOS = [
        ("titulo y apartado subrayados a su largo, con acentos",
         "<h1>Ayuda</h1><h2>Qué hace</h2><p>Uno.</p>",
         "Ayuda\n=====\n\nQué hace\n--------\n\nUno.\n"),
        ("cabecera, estilo e índice de enlaces fuera",
         "<head><title>T</title><style>p { x: y }</style></head>"
         "<ul class=\"indice\"><li><a href=\"#a\">A</a></li></ul><p>Texto.</p>",
         "Texto.\n"),
        ("lista junta y una línea en blanco antes del párrafo siguiente",
         "<ul><li>uno</li><li><b>dos</b> y\n  tres</li></ul><p>Luego.</p>",
         "- uno\n- dos y tres\n\nLuego.\n"),
        ("párrafo largo partido a 78 columnas, sin cortar palabras",
         "<p>" + " ".join(["palabra"] * 20) + "</p>",
         " ".join(["palabra"] * 9) + "\n" + " ".join(["palabra"] * 9) + "\n"
         + " ".join(["palabra"] * 2) + "\n"),
        ("fila de tabla como lista, con los nombres de sus columnas",
         "<table><tr><th>Nivel</th><th>Qué</th><th>Hacer</th></tr>"
         "<tr><td><b>rutina</b></td><td>Ajustes.</td><td>Nada.</td></tr></table>",
         "* rutina\n  Qué: Ajustes.\n  Hacer: Nada.\n"),
        ("celda que ocupa dos columnas",
         "<table><tr><th>Qué</th><th>Windows</th><th>Linux</th></tr>"
         "<tr><td>Documento</td><td colspan=\"2\">Junto al XML</td></tr></table>",
         "* Documento\n  Windows y Linux: Junto al XML\n"),
        ("entidades y saltos de línea",
         "<p>a&nbsp;&lt;b&gt;<br>c &amp; d</p>",
         "a\u00a0<b> c & d\n"),
        ("la caja de nota es un párrafo más",
         "<ul><li>x</li></ul><div class=\"nota\">Nota <span>aquí</span>.</div>",
         "- x\n\nNota aquí.\n"),
    ]

    def test_casos(self):
        for nombre, pagina, esperado in self.CASOS:
            with self.subTest(nombre):
                self.assertEqual(conversor.texto(pagina), esperado)

    def test_la_guia_tiene_cada_apartado_de_la_pagina(self):
        guia = conversor.texto(leer(PAGINA))
        apartados = [" ".join(h.split()) for h in ids_de(leer(PAGINA)).h2]
        self.assertTrue(apartados)
        for h in apartados:
            with self.subTest(h):
                self.assertIn("\n" + h + "\n" + "-" * len(h) + "\n", guia)
        self.assertTrue(all(len(l) <= 78 or " " not in l for l in guia.splitlines()))


class LaPaginaYSuIndice(unittest.TestCase):
    def test_cada_enlace_interno_lleva_a_un_sitio(self):
        p = ids_de(leer(PAGINA))
        internos = [h[1:] for h in p.enlaces if h.startswith("#")]
        self.assertTrue(internos)
        for destino in internos:
            with self.subTest(destino):
                self.assertIn(destino, p.ids)
        # The .chm's table of contents points at the same places.
        indice = re.findall(r'name="Local" value="([^"]*)"', leer(os.path.join(AYUDA, "transorvant.hhc")))
        self.assertTrue(indice)
        for local in indice:
            with self.subTest(local):
                archivo, _, ancla = local.partition("#")
                self.assertEqual(archivo, "ayuda.html")
                if ancla:
                    self.assertIn(ancla, p.ids)

    def test_el_proyecto_chm_nombra_archivos_que_existen(self):
        proyecto = leer(os.path.join(AYUDA, "transorvant.hhp"))
        self.assertIn("Compiled file=transorvant.chm", proyecto)
        archivos = proyecto.split("[FILES]", 1)[1].split()
        for clave in ("Contents file=", "Default topic="):
            archivos.append(re.search(clave + r"(\S+)", proyecto).group(1))
        for a in archivos:
            with self.subTest(a):
                self.assertTrue(os.path.isfile(os.path.join(AYUDA, a)))

    def test_cuenta_cada_nivel_del_informe(self):
        # The levels as the report names them (base/informe.cpp).
        informe = leer(os.path.join(RAIZ, "base", "informe.cpp"))
        pagina = leer(PAGINA)
        for nivel in ("datos no escritos", "datos cambiados", "comprobaciones", "rutina"):
            with self.subTest(nivel):
                self.assertIn('"' + nivel + '"', informe)
                self.assertIn("<b>" + nivel + "</b>", pagina)


@unittest.skipUnless(shutil.which("chromium"), "chromium no está instalado (./test lo instala)")
class EnUnNavegador(unittest.TestCase):
    def chromium(self, *args):
        with tempfile.TemporaryDirectory(prefix="tov-ayuda-") as perfil:
            r = subprocess.run(
                ["timeout", "180", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                 "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + perfil]
                + list(args) + ["file://" + PAGINA],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=perfil)
            self.assertEqual(r.returncode, 0)
            return r.stdout

    def test_construye_la_pagina_con_sus_apartados(self):
        dom = ids_de(self.chromium("--dump-dom").decode("utf-8"))
        fuente = ids_de(leer(PAGINA))
        self.assertEqual(dom.h2, fuente.h2)
        self.assertIn("mitades", dom.ids)
        self.assertIn("informe", dom.ids)

    def test_la_dibuja(self):
        with tempfile.TemporaryDirectory(prefix="tov-ayuda-") as d:
            png = os.path.join(d, "ayuda.png")
            self.chromium("--screenshot=" + png, "--window-size=1000,1200")
            with open(png, "rb") as f:
                cabecera = f.read(24)
            self.assertEqual(cabecera[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", cabecera[16:24]), (1000, 1200))


if __name__ == "__main__":
    unittest.main()
