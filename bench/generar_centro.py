#!/usr/bin/env python3
"""Writes a centre document of any size and a SOLUC that the host could have solved for it
(a level-4 dBase table with N fields), for the benchmark. Two shapes:

    generar_centro.py [--forma corta] GRUPOS CARPETA  ->  CARPETA/centro.xml, CARPETA/SOLUC.DBF
    generar_centro.py --forma realista GRUPOS CARPETA ->  CARPETA/centro.xml, CARPETA/cargas.json
    generar_centro.py soluc CARPETA TABLAS            ->  CARPETA/SOLUC.DBF

corta (the default): N groups with about ten subjects each, 2N teachers, N/2 rooms, 20
departments, 10 courses of study, 35 sessions (Monday to Friday, seven a day), accented names,
and about 25 placed lessons or tasks per group. Codes are at most four characters and unique,
so the short codes the converter gives are the codes themselves and every SOLUC row finds its
match.

realista: the codes schools really write. Group codes of five or six characters (1ESOA,
2BACHB, 1ºESOC), subject codes often longer than four (MATE2, LENGUA, EDFIS) in a catalogue
of 20N subjects with many repeated names, 2N teachers whose codes are mostly three initials
that collide by the hundreds (at 64x, 12,800 teachers share 5,055 codes, the commonest 46
times; and some long ones, JMFERNANDEZ), N/2 rooms with long codes, accented names with ñ, á
and «», a few characters Windows-1252 lacks, a few blanks to trim and an ampersand here and
there, Horas with a decimal comma in several spellings ("2,5", "03,00", "3"). Its short codes
are the converter's business, so its SOLUC is written afterwards from the tables a first
exportar left in TABLAS (the soluc step), placing each group's own subjects as the host would."""
import argparse
import datetime
import json
import math
import random
import struct
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

DIGITOS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def codigo(letra, n, ancho=3):
    s = ""
    for _ in range(ancho):
        n, r = divmod(n, len(DIGITOS))
        s = DIGITOS[r] + s
    return letra + s


NOMBRES = ["Ana", "José", "María", "Íñigo", "Begoña", "Raúl", "Lucía", "Óscar", "Núria", "Jesús"]
APELLIDOS = ["Pérez", "Núñez", "Gómez", "Ibáñez", "Martín", "Sáez", "López", "Peña", "Muñoz", "Díaz"]
MATERIAS = ["Matemáticas", "Lengua Castellana", "Inglés", "Física y Química", "Biología",
            "Geografía e Historia", "Educación Física", "Música", "Tecnología", "Latín",
            "Filosofía", "Economía", "Dibujo Técnico", "Francés", "Religión", "Valores Éticos",
            "Informática", "Griego", "Psicología", "Química", "Física", "Historia del Arte",
            "Literatura Universal", "Cultura Clásica", "Plástica", "Tutoría", "Alemán",
            "Geología", "Anatomía", "Emprendimiento", "Robótica", "Oratoria", "Teatro",
            "Ciencias Aplicadas", "Lengua Cooficial", "Taller de Escritura", "Estadística",
            "Programación", "Diseño", "Comunicación Audiovisual"]
DIAS = "LMXJV"
HORAS = [("08:00", "08:55"), ("08:55", "09:50"), ("09:50", "10:45"), ("11:15", "12:10"),
         ("12:10", "13:05"), ("13:05", "14:00"), ("14:00", "14:30")]



def cerrar_centro(out, horas):
    """The end of a centre document after its groups: the sessions of every day, then the root's close."""
    out.append("  </Grupos>")
    out.append("  <Sesiones>")
    for d in DIAS:
        for ini, fin in horas:
            out.append(f'    <Sesion Dia="{d}" HoraInicio="{ini}" HoraFin="{fin}"/>')
    out.append("  </Sesiones>")
    out.append("</Centro>")

def documento(grupos, azar):
    profesores = 2 * grupos
    aulas = max(2, grupos // 2)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<Centro Codigo="28099999" Nombre="IES Álamo de Peñalara" CursoEscolar="2026-2027" Version="2.1">']
    out.append("  <Materias>")
    for i, m in enumerate(MATERIAS):
        out.append(f"    <Materia Codigo={quoteattr(codigo('M', i, 2))} Denominacion={quoteattr(m)}/>")
    out.append("  </Materias>")
    out.append("  <TiposActividad>")
    for i, t in enumerate(["Guardia", "Reunión de departamento", "Biblioteca", "Atención a familias", "Coordinación"]):
        out.append(f"    <TipoActividad Codigo={quoteattr(codigo('T', i, 2))} Denominacion={quoteattr(t)}/>")
    out.append("  </TiposActividad>")
    out.append("  <Departamentos>")
    for i in range(20):
        out.append(f"    <Departamento Codigo={quoteattr(codigo('D', i, 2))} Denominacion={quoteattr('Departamento de ' + MATERIAS[i])}/>")
    out.append("  </Departamentos>")
    out.append("  <Profesores>")
    for i in range(profesores):
        out.append(f"    <Profesor Codigo={quoteattr(codigo('P', i))} Nombre={quoteattr(azar.choice(NOMBRES))} "
                   f"Apellido1={quoteattr(azar.choice(APELLIDOS))} Apellido2={quoteattr(azar.choice(APELLIDOS))} "
                   f"CodigoDep={quoteattr(codigo('D', i % 20, 2))}/>")
    out.append("  </Profesores>")
    out.append("  <Aulas>")
    for i in range(aulas):
        out.append(f"    <Aula Codigo={quoteattr(codigo('A', i))} Denominacion={quoteattr(f'Aula {i + 1} (planta {i % 3})')}/>")
    out.append("  </Aulas>")
    out.append("  <Ensenanzas>")
    for i, e in enumerate(["ESO", "Bachillerato de Ciencias", "Bachillerato de Humanidades", "FP Básica",
                           "Ciclo de Informática", "Ciclo de Administración", "Ciclo de Sanidad",
                           "Educación de Adultos", "Bachillerato de Artes", "Programa de Diversificación"]):
        out.append(f"    <Ensenanza Codigo={quoteattr(codigo('E', i, 2))} Denominacion={quoteattr(e)}/>")
    out.append("  </Ensenanzas>")
    out.append("  <Grupos>")
    cargas = []
    for g in range(grupos):
        materias = azar.sample(range(len(MATERIAS)), 10)
        cargas.append(materias)
        out.append(f"    <Grupo Codigo={quoteattr(codigo('G', g))} Denominacion={quoteattr(f'{g % 4 + 1}º {chr(65 + g % 26)} Año {g}')} "
                   f"CodigoEnsenanza={quoteattr(codigo('E', g % 10, 2))} Turno=\"M\" Curso=\"{g % 4 + 1}\" "
                   f"Letra=\"{chr(65 + g % 26)}\" CodigoTutor={quoteattr(codigo('P', (2 * g) % profesores))}>")
        out.append("      <MateriasGrupo>")
        for m in materias:
            horas = azar.choice(["03,00", "04,00", "02,00", "02,50", "01,00"])
            out.append(f"        <MateriaGrupo Codigo={quoteattr(codigo('M', m, 2))} Horas=\"{horas}\"/>")
        out.append("      </MateriasGrupo>")
        out.append("    </Grupo>")
    cerrar_centro(out, HORAS)
    return "\n".join(out) + "\n", cargas, profesores, aulas


# A dBase IV table as a host writes it: 32-byte header, 32-byte descriptors, N fields as
# right-aligned digits.
CAMPOS = [("ASIG", "C", 4), ("TAREA", "C", 4), ("DIA", "N", 2), ("HORA", "N", 3),
          ("CODGRUPO", "C", 4), ("PROF", "C", 4), ("AULA", "C", 4)]


def soluc(filas):
    hoy = datetime.date.today()
    largo_registro = 1 + sum(c[2] for c in CAMPOS)
    largo_cabecera = 32 + 32 * len(CAMPOS) + 1
    cab = struct.pack("<BBBBIHH20x", 0x03, hoy.year - 1900, hoy.month, hoy.day,
                      len(filas), largo_cabecera, largo_registro)
    for nombre, tipo, ancho in CAMPOS:
        cab += struct.pack("<11sc4xBB14x", nombre.encode(), tipo.encode(), ancho, 0)
    cab += b"\x0d"
    cuerpo = bytearray()
    for fila in filas:
        cuerpo += b" "
        for (nombre, tipo, ancho), valor in zip(CAMPOS, fila):
            texto = str(valor).encode("cp1252")
            cuerpo += texto.rjust(ancho) if tipo == "N" else texto.ljust(ancho)
    return cab + bytes(cuerpo) + b"\x1a"


def main_corta(grupos, carpeta):
    azar = random.Random(grupos)
    xml, cargas, profesores, aulas = documento(grupos, azar)
    (carpeta / "centro.xml").write_text(xml, encoding="utf-8")
    filas = []
    for g, materias in enumerate(cargas):
        for k in range(25):
            dia, hora = k % 5 + 1, k // 5 + 1
            prof, aula = codigo("P", azar.randrange(profesores)), codigo("A", azar.randrange(aulas))
            if k % 12 == 11:  # a task: ASIG equals TAREA
                tarea = codigo("T", k % 5, 2)
                filas.append((tarea, tarea, dia, hora, codigo("G", g), prof, ""))
            else:
                filas.append((codigo("M", materias[k % 10], 2), "CCM", dia, hora, codigo("G", g), prof, aula))
    (carpeta / "SOLUC.DBF").write_bytes(soluc(filas))


# --- The realistic shape ---

# Subject stems as schools abbreviate them, with their names. Several stems share a name
# (MAT and MATE, LCL and LENGUA), so the catalogue repeats names as real ones do.
RAICES = [
    ("MAT", "Matemáticas"), ("MATE", "Matemáticas"), ("LCL", "Lengua Castellana y Literatura"),
    ("LENGUA", "Lengua Castellana y Literatura"), ("ING", "Inglés"), ("INGLES", "Inglés"),
    ("FRA", "Francés"), ("FRA2", "Francés (Segunda Lengua Extranjera)"), ("ALE", "Alemán"),
    ("BIOGEO", "Biología y Geología"), ("BIO", "Biología"), ("GEOL", "Geología"),
    ("FISQUIM", "Física y Química"), ("FYQ", "Física y Química"), ("FIS", "Física"),
    ("QUI", "Química"), ("GEOHIS", "Geografía e Historia"), ("HIS", "Historia"),
    ("HES", "Historia de España"), ("EDFIS", "Educación Física"), ("EF", "Educación Física"),
    ("TECNO", "Tecnología y Digitalización"), ("TEC", "Tecnología"), ("MUSICA", "Música"),
    ("MUS", "Música"), ("EPVA", "Educación Plástica, Visual y Audiovisual"),
    ("DTEC", "Dibujo Técnico"), ("DIB", "Dibujo Artístico"), ("REL", "Religión Católica"),
    ("RELEV", "Religión Evangélica"), ("ATEDU", "Atención Educativa"), ("VALET", "Valores Éticos"),
    ("TUT", "Tutoría"), ("LAT", "Latín"), ("GRI", "Griego"), ("FIL", "Filosofía"),
    ("HFIL", "Historia de la Filosofía"), ("ECO", "Economía"), ("EMPR", "Emprendimiento"),
    ("ECOEMP", "Economía, Emprendimiento y Actividad Empresarial"),
    ("MACS", "Matemáticas Aplicadas a las Ciencias Sociales"), ("PSI", "Psicología"),
    ("TIC", "Tecnologías de la Información y la Comunicación"), ("PROG", "Programación"),
    ("ROB", "Robótica"), ("CAAP", "Ciencias Aplicadas a la Actividad Profesional"),
    ("CULCL", "Cultura Clásica"), ("ORAT", "Oratoria"), ("TEAT", "Artes Escénicas y Danza"),
    ("CAV", "Comunicación Audiovisual"), ("HART", "Historia del Arte"),
    ("LUNIV", "Literatura Universal"), ("ANAT", "Anatomía Aplicada"),
    ("CTMA", "Ciencias de la Tierra y del Medio Ambiente"),
    ("TALLEC", "Taller «Leer y escribir»"), ("ACM", "Ámbito Científico y Matemático"),
    ("ASL", "Ámbito Sociolingüístico"), ("VAL", "Valencià: Llengua i Literatura"),
    ("EUSK", "Euskara eta Literatura"), ("GALEG", "Lingua Galega e Literatura"),
    ("CAT", "Llengua Catalana i Literatura"), ("SOST", "Sostenibilidad y Ciudadanía"),
    ("DIG", "Digitalización"), ("FOL", "Formación y Orientación Laboral"),
    ("EIE", "Empresa e Iniciativa Emprendedora"), ("MME", "Montaje y Mantenimiento de Equipos"),
    ("SOM", "Sistemas Operativos Monopuesto"), ("REDES", "Redes Locales"),
    ("APWEB", "Aplicaciones Web"), ("SEGINF", "Seguridad Informática"), ("BBDD", "Bases de Datos"),
    ("ENDES", "Entornos de Desarrollo"),
    ("LMSGI", "Lenguajes de Marcas y Sistemas de Gestión de Información"),
    ("COCINA", "Técnicas Culinarias"), ("PANAD", "Panadería y Bollería"),
    ("TBENF", "Técnicas Básicas de Enfermería"), ("HIGMH", "Higiene del Medio Hospitalario"),
    ("OPTES", "Operaciones Auxiliares de Gestión de Tesorería"),
    ("ATCLI", "Comunicación y Atención al Cliente"), ("PROY", "Proyecto Intermodular"),
    ("RUM", "Lengua Rumana (limba română)"), ("POL", "Lengua Polaca (język polski)"),
]
# Levels as the code's tail and the name's tail.
NIVELES = [("1", " 1º ESO"), ("2", " 2º ESO"), ("3", " 3º ESO"), ("4", " 4º ESO"),
           ("1B", " I"), ("2B", " II"), ("", ""), ("1E", ""), ("2E", ""), ("3E", ""), ("4E", ""),
           ("GM1", " (Grado Medio)"), ("GM2", " (Grado Medio)"), ("GS1", " (Grado Superior)"),
           ("GS2", " (Grado Superior)"), ("AD", " (Adultos)"), ("N1", " (Nocturno)"),
           ("N2", " (Nocturno)"), ("P", " — Programa de refuerzo"), ("OPT", " (optativa)")]
VARIANTES = [""] + [chr(65 + i) for i in range(26)] + [chr(65 + i) + str(d) for i in range(26) for d in range(10)]

# Given names and surnames by how often they occur, so initials collide as they do.
NOMBRES_R = (["María"] * 8 + ["José"] * 6 + ["Juan"] * 4 + ["Ana"] * 5 + ["Carmen"] * 4 +
             ["Manuel"] * 4 + ["Antonio"] * 4 + ["Francisco"] * 3 + ["Laura"] * 3 +
             ["Lucía"] * 2 + ["Pilar"] * 2 + ["Isabel"] * 2 + ["Javier"] * 2 + ["David"] * 2 +
             ["Elena"] * 2 + ["Rosa"] * 2 + ["Begoña", "Íñigo", "Ángeles", "Óscar", "Núria",
             "Raúl", "Sergio", "Tomás", "Verónica", "Beatriz", "Gonzalo", "Nerea", "Iñaki",
             "Ainhoa", "Xavier", "Olga", "Héctor", "Úrsula", "Yolanda", "Zoe", "Wenceslao",
             "Łucja", "Kamil", "Ioana", "Şerban", "Eugenia", "Francisco Javier", "José Luis",
             "María del Carmen", "Mª Jesús", "Juan Carlos"])
APELLIDOS_R = (["García"] * 6 + ["González"] * 5 + ["Rodríguez"] * 5 + ["Fernández"] * 5 +
               ["López"] * 5 + ["Martínez"] * 5 + ["Sánchez"] * 4 + ["Pérez"] * 4 +
               ["Gómez"] * 3 + ["Martín"] * 3 + ["Jiménez"] * 2 + ["Ruiz"] * 2 +
               ["Hernández"] * 2 + ["Díaz"] * 2 + ["Moreno"] * 2 + ["Muñoz"] * 2 +
               ["Álvarez", "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez",
                "Vázquez", "Ramos", "Gil", "Ramírez", "Serrano", "Blanco", "Molina", "Morales",
                "Suárez", "Ortega", "Delgado", "Castro", "Ortiz", "Rubio", "Marín", "Sanz",
                "Núñez", "Iglesias", "Medina", "Garrido", "Cortés", "Castillo", "Santos",
                "Lozano", "Guerrero", "Cano", "Prieto", "Méndez", "Calvo", "Gallego", "Vidal",
                "León", "Márquez", "Herrera", "Peña", "Flores", "Cabrera", "Campos", "Vega",
                "Fuentes", "Carrasco", "Caballero", "Reyes", "Nieto", "Aguilar", "Pascual",
                "Ibáñez", "Ferrer", "Durán", "Benítez", "Mora", "Vicente", "Crespo", "Román",
                "Pastor", "Soto", "Sáez", "Velasco", "Soler", "Parra", "Bravo", "Gallardo",
                "Rojas", "Oñate", "Castaño", "Peñalver", "Zubiri", "Etxeberria", "Wójcik",
                "Popescu", "Yáñez", "Quintana", "Ugarte"])
ASCII = str.maketrans("ÁÉÍÓÚÜÑáéíóúüñŁłŞşÀÈÒ", "AEIOUUNaeiouunLlSsAEO")

# Stages: the spellings a school gives them in a group code, the courses, how many of the
# school's groups they take, the course of study they belong to.
ETAPAS = [(["ESO", "ºESO", "ES"], 4, 50, "ESO", "º ESO"),
          (["BACH", "BAC", "ºBAC"], 2, 20, "BACHCT", "º Bachillerato"),
          (["FPB", "FPBI"], 2, 5, "FPBINF", "º FP Básica"),
          (["CFGM", "SMR", "GM", "CAE"], 2, 12, "CFGMSMR", "º CFGM"),
          (["CFGS", "DAW", "ASIR", "GS"], 2, 13, "CFGSDAW", "º CFGS")]
ENSENANZAS_R = [("ESO", "Educación Secundaria Obligatoria"),
                ("BACHCT", "Bachillerato de Ciencias y Tecnología"),
                ("BACHHCS", "Bachillerato de Humanidades y Ciencias Sociales"),
                ("FPBINF", "Formación Profesional Básica en Informática y Comunicaciones"),
                ("CFGMSMR", "Ciclo Formativo de Grado Medio: Sistemas Microinformáticos y Redes"),
                ("CFGSDAW", "Ciclo Formativo de Grado Superior: Desarrollo de Aplicaciones Web"),
                ("ESPA", "Educación Secundaria para Personas Adultas"),
                ("PDC", "Programa de Diversificación Curricular")]
DEPARTAMENTOS_R = [("MAT", "Matemáticas"), ("LEN", "Lengua Castellana y Literatura"),
                   ("ING", "Inglés"), ("FRA", "Francés"), ("BYG", "Biología y Geología"),
                   ("FYQ", "Física y Química"), ("GEH", "Geografía e Historia"),
                   ("EFI", "Educación Física"), ("TEC", "Tecnología"), ("MUS", "Música"),
                   ("DIB", "Dibujo"), ("FIL", "Filosofía"), ("CLAS", "Latín y Griego"),
                   ("ORIENT", "Orientación"), ("REL", "Religión"), ("ECO", "Economía"),
                   ("INF", "Informática y Comunicaciones"), ("SAN", "Sanidad"),
                   ("FOL", "Formación y Orientación Laboral"), ("HOST", "Hostelería y Turismo")]
TIPOS_R = [("GUAR", "Guardia"), ("GUARBIB", "Guardia de biblioteca"), ("GREC", "Guardia de recreo"),
           ("REDP", "Reunión de departamento"), ("JDEP", "Jefatura de departamento"),
           ("ATPAD", "Atención a padres y madres"), ("COORDTIC", "Coordinación TIC"),
           ("COORDBIL", "Coordinación del programa bilingüe"), ("TUTPAD", "Tutoría con familias"),
           ("PROAE", "Programa de refuerzo «PROA+»"), ("MEDIAC", "Mediación escolar"),
           ("BIBLIO", "Biblioteca escolar")]
# Rooms: kinds of code that start with different characters, so the four-character codes
# the converter derives from them do not run out.
AULAS_R = [("AULA{e}{p}.{n:02d}", "Aula {p}.{n:02d} (edificio {e})"),
           ("{e}{p}{n:02d}", "Aula {e}{p}{n:02d}"),
           ("LAB-FQ-{e}{n}", "Laboratorio de Física y Química {n}"),
           ("LABBIO{n}", "Laboratorio de Biología {n}"),
           ("INFORMATICA{n}", "Aula de Informática {n} «Ada Lovelace»"),
           ("TALLER-TEC-{e}{n}", "Taller de Tecnología {n}"),
           ("GIMNASIO{n}", "Gimnasio y pabellón {n}"),
           ("DESDOBLE-{e}{p}{n:02d}", "Aula de desdoble {p}.{n:02d}"),
           ("SUM{n}", "Salón de usos múltiples {n}"),
           ("PLASTICA{n}", "Aula de Plástica y Dibujo {n}"),
           ("MUSICA{n}", "Aula de Música {n}"),
           ("BIBLIOTECA{n}", "Biblioteca {n}"),
           ("PABELLON-DEPORTIVO-{e}{n}", "Pabellón deportivo municipal {n} (cedido)"),
           ("{p}.{n:02d}-{e}", "Aula {p}.{n:02d}, edificio {e}"),
           ("VIRTUAL{n}", "Aula virtual {n}"),
           ("ORIENTACION{n}", "Departamento de Orientación, despacho {n}")]
HORAS_R = ["03,00", "04,00", "2,5", "02,50", "3", "1,5", "01,00", "2,00", "00,00", "4", "02,00", "5,00"]
# 55-minute periods and a 30-minute one, six days a week in adult evening groups is rare:
# Monday to Friday.
HORAS_DIA_R = [("08:15", "09:10"), ("09:10", "10:05"), ("10:05", "11:00"), ("11:00", "11:30"),
               ("11:30", "12:25"), ("12:25", "13:20"), ("13:20", "14:15"), ("16:00", "16:55")]


def codigos_grupo(etapa):
    """Group codes of one stage: course, the stage's spelling, a letter (then a letter and a
    digit, then two letters), five or six characters, in the order a school would use them."""
    formas, cursos = etapa[0], etapa[1]
    for sufijos in ([chr(65 + i) for i in range(26)],
                    [chr(65 + i) + str(d) for d in range(1, 10) for i in range(26)],
                    [chr(65 + i) + chr(65 + j) for i in range(26) for j in range(26)]):
        for forma in formas:
            for s in sufijos:
                for c in range(1, cursos + 1):
                    cod = f"{c}{forma}{s}"
                    if 5 <= len(cod) <= 6:
                        yield c, cod, s


def adornar(texto, azar):
    """Now and then, blanks around a value that the converter trims."""
    r = azar.random()
    if r < 0.01:
        return " " + texto
    if r < 0.02:
        return texto + "  "
    return texto


def documento_realista(grupos, azar):
    profesores = 2 * grupos
    aulas = max(2, grupos // 2)
    n_materias = 20 * grupos
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- Exportación de Lumbra-Zetra: datos de horario del centro -->',
           '<Centro Codigo="41009876" Nombre="IES Guadalquivir de Peñaflor «La Algaba»" '
           'CursoEscolar="2026-2027" Version="3.2">']

    # The catalogue: stems by levels by variants, first come first served; names repeat.
    out.append("  <Materias>")
    catalogo, vistos = [], set()
    for var in VARIANTES:
        for nivel, cola in NIVELES:
            for raiz, nombre in RAICES:
                cod = raiz + nivel + var
                if cod in vistos:
                    continue
                vistos.add(cod)
                nom = nombre + cola + (f" ({var})" if var and azar.random() < 0.5 else "")
                if azar.random() < 0.003:
                    nom = nom.replace(" y ", " & ", 1)
                catalogo.append((cod, nom))
                if len(catalogo) == n_materias:
                    break
            if len(catalogo) == n_materias:
                break
        if len(catalogo) == n_materias:
            break
    for cod, nom in catalogo:
        out.append(f"    <Materia Codigo={quoteattr(adornar(cod, azar))} Denominacion={quoteattr(nom)}/>")
    out.append("  </Materias>")
    # What the groups are taught: the first stems at the first levels, the ones a school uses.
    comunes = [cod for cod, _ in catalogo[:len(RAICES) * 8]]

    out.append("  <TiposActividad>")
    for cod, nom in TIPOS_R:
        out.append(f"    <TipoActividad Codigo={quoteattr(cod)} Denominacion={quoteattr(nom)}/>")
    out.append("  </TiposActividad>")
    out.append("  <Departamentos>")
    for cod, nom in DEPARTAMENTOS_R:
        out.append(f"    <Departamento Codigo={quoteattr(cod)} Denominacion={quoteattr(nom)}/>")
    out.append("  </Departamentos>")

    out.append("  <Profesores>")
    codigos_prof = []
    for i in range(profesores):
        n, a1, a2 = azar.choice(NOMBRES_R), azar.choice(APELLIDOS_R), azar.choice(APELLIDOS_R)
        if azar.random() < 0.12:  # a login-like code: initial and surname
            cod = (n[0] + a1).translate(ASCII).upper()
        else:
            cod = (n[0] + a1[0] + a2[0]).translate(ASCII).upper()
        codigos_prof.append(cod)
        dep = azar.choice(DEPARTAMENTOS_R)[0] if azar.random() < 0.95 else azar.choice(["", "VACANTE", "ADMIN"])
        out.append(f"    <Profesor Codigo={quoteattr(adornar(cod, azar))} Nombre={quoteattr(n)} "
                   f"Apellido1={quoteattr(a1)} Apellido2={quoteattr(a2)} CodigoDep={quoteattr(dep)}/>")
    out.append("  </Profesores>")

    out.append("  <Aulas>")
    usadas = set()
    for i in range(aulas):
        forma, nombre = AULAS_R[i % len(AULAS_R)]
        k = i // len(AULAS_R)
        campos = {"e": chr(65 + k % 6), "p": k // 6 % 4, "n": k // 24 + 1}
        cod = forma.format(**campos)
        if cod in usadas:
            cod += str(k)
        usadas.add(cod)
        out.append(f"    <Aula Codigo={quoteattr(cod)} Denominacion={quoteattr(nombre.format(**campos))}/>")
    out.append("  </Aulas>")

    out.append("  <Ensenanzas>")
    for cod, nom in ENSENANZAS_R:
        out.append(f"    <Ensenanza Codigo={quoteattr(cod)} Denominacion={quoteattr(nom)}/>")
    out.append("  </Ensenanzas>")

    # Groups spread over the stages by their weight; each stage hands out its codes in order.
    out.append("  <Grupos>")
    fuentes = [codigos_grupo(e) for e in ETAPAS]
    pesos = [e[2] for e in ETAPAS]
    cargas, dados = [], set()
    for g in range(grupos):
        k = azar.choices(range(len(ETAPAS)), pesos)[0]
        etapa = ETAPAS[k]
        while True:
            curso, cod, letra = next(fuentes[k])
            if cod not in dados:
                break
        dados.add(cod)
        if g % 150 == 149:  # now and then a code given twice, as exports sometimes do
            cod = cargas[-1][0]
        turno = "M" if k < 2 else azar.choice("MT")
        materias = azar.sample(comunes, azar.randint(9, 13))
        horas = [azar.choice(HORAS_R) for _ in materias]
        cargas.append((cod, list(zip(materias, horas))))
        tutor = azar.choice(codigos_prof) if azar.random() < 0.97 else "VACANTE3"
        out.append(f"    <Grupo Codigo={quoteattr(cod)} Denominacion={quoteattr(f'{curso}{etapa[4]} {letra}')} "
                   f"CodigoEnsenanza={quoteattr(etapa[3])} Turno=\"{turno}\" Curso=\"{curso}\" "
                   f"Letra={quoteattr(letra)} CodigoTutor={quoteattr(tutor)}>")
        out.append("      <MateriasGrupo>")
        for m, h in zip(materias, horas):
            out.append(f"        <MateriaGrupo Codigo={quoteattr(m)} Horas=\"{h}\"/>")
        out.append("      </MateriasGrupo>")
        out.append("    </Grupo>")
    cerrar_centro(out, HORAS_DIA_R)
    return "\n".join(out) + "\n", cargas


def main_realista(grupos, carpeta):
    azar = random.Random(grupos)
    xml, cargas = documento_realista(grupos, azar)
    (carpeta / "centro.xml").write_text(xml, encoding="utf-8")
    (carpeta / "cargas.json").write_text(json.dumps(cargas, ensure_ascii=False), encoding="utf-8")


# --- SOLUC from the tables a first exportar wrote ---

def leer_dbf(ruta):
    """Rows of a dBase table as dicts of trimmed Windows-1252 texts (levels 3 to 7)."""
    datos = Path(ruta).read_bytes()
    n, largo_cab, largo_reg = struct.unpack_from("<IHH", datos, 4)
    nivel7 = datos[0] & 0x07 == 4
    pos, tam, ancho_nombre = (68, 48, 32) if nivel7 else (32, 32, 11)
    campos, desp = [], 1
    while datos[pos] != 0x0D:
        nombre = datos[pos:pos + ancho_nombre].split(b"\0")[0].decode("cp1252")
        tipo, ancho = (chr(datos[pos + 32]), datos[pos + 33]) if nivel7 else (chr(datos[pos + 11]), datos[pos + 16])
        campos.append((nombre, desp, ancho))
        desp += ancho
        pos += tam
    filas = []
    for r in range(n):
        reg = datos[largo_cab + r * largo_reg:largo_cab + (r + 1) * largo_reg]
        if reg[:1] == b"*":
            continue
        filas.append({c: reg[d:d + a].decode("cp1252").strip(" \0") for c, d, a in campos})
    return filas


def main_soluc(carpeta, tablas):
    cargas = json.loads((carpeta / "cargas.json").read_text(encoding="utf-8"))
    azar = random.Random(len(cargas))
    grupost = leer_dbf(tablas / "GRUPOST.DBF")
    proft = [f["ABREV"] for f in leer_dbf(tablas / "PROFT.DBF")]
    aulat = [f["ABREV"] for f in leer_dbf(tablas / "AULAT.DBF")]
    cod_de, tareas = {}, []
    for f in leer_dbf(tablas / "ASIGNOMT.DBF"):
        if f["ESTAREA"] == "T":
            tareas.append(f["COD"])
        else:
            cod_de.setdefault(f["ABREV_GESTION"], f["COD"])
    franjas = [(int(f["DIA"]), int(f["HORA"])) for f in leer_dbf(tablas / "DIASHORAST.DBF")]
    filas = []
    # GRUPOST has one row per Grupo, in document order.
    for (cod, materias), grupo in zip(cargas, grupost):
        libres = list(franjas)
        azar.shuffle(libres)
        for m, horas in materias:
            asig = cod_de.get(m.strip()[:10])
            if asig is None:  # not in ASIGNOMT: the host never saw it
                continue
            for _ in range(max(1, math.ceil(float(horas.replace(",", "."))))):
                if len(libres) <= 2:
                    break
                dia, hora = libres.pop()
                prof = azar.choice(proft) if azar.random() < 0.99 else "ZZZZ"
                aula = azar.choice(aulat) if azar.random() < 0.98 else ""
                filas.append((asig, "CCM", dia, hora, grupo["ABREV"], prof, aula))
        for dia, hora in libres[:2]:  # tasks: ASIG equals TAREA
            t = azar.choice(tareas)
            filas.append((t, t, dia, hora, grupo["ABREV"], azar.choice(proft), ""))
    (carpeta / "SOLUC.DBF").write_bytes(soluc(filas))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "soluc":
        p = argparse.ArgumentParser(prog="generar_centro.py soluc")
        p.add_argument("orden")
        p.add_argument("carpeta", type=Path, help="where centro.xml and cargas.json are")
        p.add_argument("tablas", type=Path, help="the work folder a first exportar wrote")
        a = p.parse_args()
        main_soluc(a.carpeta, a.tablas)
        return
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--forma", choices=["corta", "realista"], default="corta")
    p.add_argument("grupos", type=int)
    p.add_argument("carpeta", type=Path)
    a = p.parse_args()
    a.carpeta.mkdir(parents=True, exist_ok=True)
    (main_realista if a.forma == "realista" else main_corta)(a.grupos, a.carpeta)


if __name__ == "__main__":
    main()
