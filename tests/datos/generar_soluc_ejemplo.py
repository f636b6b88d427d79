#!/usr/bin/env python3
"""Writes ies_ejemplo_SOLUC.DBF: a timetable the host could have solved for the sample school
(ies_ejemplo.xml), complete and free of clashes. Every session ASIGT asks for is placed once;
no group, teacher or room is in two places at once; each subject is taught by a teacher of its
department (the group's tutor teaches its tutorial), in the group's own room unless it needs a
laboratory, the gym, a workshop and so on; every teacher has a few non-teaching tasks.

    transorvant-cli exportar tests/datos/ies_ejemplo.xml --carpeta DIR
    tests/datos/generar_soluc_ejemplo.py DIR tests/datos/ies_ejemplo_SOLUC.DBF

The codes are the ones the conversion gave out, read from the tables in DIR. The result is
the same for the same tables (fixed seed)."""
import math
import random
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

AQUI = Path(__file__).resolve().parent
sys.path.insert(0, str(AQUI.parent.parent / "bench"))
from generar_centro import leer_dbf, soluc  # noqa: E402  (the benchmark's dBase reader and writer)

# Subject -> department whose teachers teach it.
DEPARTAMENTO = {
    "LCL": "LEN", "LCL2B": "LEN", "MAT": "MAT", "MATAC": "MAT", "MAT1B": "MAT", "MACS1": "MAT",
    "MAT2B": "MAT", "ING": "ING", "ING2B": "ING", "FRA2": "FRA", "BIOGEO": "BYG", "BIO2B": "BYG",
    "FISQUIM": "FYQ", "FISQ1": "FYQ", "QUI2B": "FYQ", "GEOHIS": "GEH", "HMC": "GEH", "HES": "GEH",
    "ECO": "GEH", "EDFIS": "EFI", "TECNO": "TEC", "MUSICA": "MUS", "EPVA": "DIB", "DTEC1": "DIB",
    "REL": "REL", "ATEDU": "ORIENT", "LAT": "CLAS", "GRI": "CLAS", "FIL": "FIL", "HFIL": "FIL",
}
# Subjects taught in a room of their own.
AULA_PROPIA = {"EDFIS": "GIM", "MUSICA": "MUS", "EPVA": "PLAST", "DTEC1": "PLAST",
               "TECNO": "TALLER", "FISQ1": "LABFQ", "QUI2B": "LABFQ", "BIO2B": "LABBG"}
# Each group's own room, in document order of the groups.
AULA_GRUPO = ["A101", "A102", "A103", "A201", "A202", "A203", "INF1", "BIB", "LABBG", "LABFQ",
              "PLAST", "MUS"]
TAREAS_POR_PROFESOR = 3
# Options a group splits into at the same hour, as schools do: its students take one or the
# other. They are the only lessons a group has at once (3º and 4º ESO ask for 31 sessions,
# 1º Bachillerato B for 32, in a week of 30).
BLOQUES = [("REL", "ATEDU"), ("GRI", "ECO")]


def main(tablas, salida):
    doc = ET.parse(AQUI / "ies_ejemplo.xml").getroot()
    grupos = doc.findall("./Grupos/Grupo")
    profesores = doc.findall("./Profesores/Profesor")
    t = Path(tablas)
    grupost = leer_dbf(t / "GRUPOST.DBF")
    proft = leer_dbf(t / "PROFT.DBF")
    asignomt = leer_dbf(t / "ASIGNOMT.DBF")
    aulat = {f["ABREV_GESTION"]: f["ABREV"] for f in leer_dbf(t / "AULAT.DBF")}
    asigt = leer_dbf(t / "ASIGT.DBF")
    franjas = [(int(f["DIA"]), int(f["HORA"])) for f in leer_dbf(t / "DIASHORAST.DBF")]
    cod = {f["ABREV_GESTION"]: f["COD"] for f in asignomt if f["ESTAREA"] != "T"}
    tareas = [f["COD"] for f in asignomt if f["ESTAREA"] == "T"]

    # PROFT and GRUPOST hold one row per element, in document order.
    prof_de = {p.get("Codigo"): f["ABREV"] for p, f in zip(profesores, proft)}
    por_dep = {}
    for p in profesores:
        por_dep.setdefault(p.get("CodigoDep"), []).append(prof_de[p.get("Codigo")])
    carga = {f["ABREV"]: 0 for f in proft}

    # ASIGT's rows follow the groups and each group's subjects in document order: the
    # sessions each group and subject asks for.
    pedidas = []
    filas = iter(asigt)
    for i, g in enumerate(grupos):
        for m in g.findall("./MateriasGrupo/MateriaGrupo"):
            fila = next(filas)
            assert fila["ASIG_GESTION"] == g.get("Codigo")[:10] and fila["CASIG"] == m.get("Codigo")[:4]
            pedidas.append((i, m.get("Codigo"), math.ceil(float(fila["HORAS"]))))

    # Teachers first: the tutor for the tutorial, else the least loaded of the department.
    clases = []
    for i, materia, n in pedidas:
        tutor = prof_de.get(grupos[i].get("TutorCodigo") or grupos[i].get("CodigoTutor"))
        if materia == "TUT" and tutor:
            prof = tutor
        else:
            candidatos = por_dep.get(DEPARTAMENTO.get(materia, "ORIENT")) or por_dep[""]
            prof = min(candidatos, key=lambda p: (carga[p], p))
        carga[prof] += n
        clases.append((i, materia, prof, n))

    # An option block is one unit: one group, several subjects and teachers, one hour.
    unidades = []
    for i in range(len(grupos)):
        propias = [c for c in clases if c[0] == i]
        for bloque in BLOQUES:
            juntas = [c for c in propias if c[1] in bloque]
            if len(juntas) == len(bloque) and len({c[3] for c in juntas}) == 1:
                unidades.append((i, [(c[1], c[2]) for c in juntas], juntas[0][3]))
                propias = [c for c in propias if c not in juntas]
        unidades += [(i, [(m, p)], n) for _, m, p, n in propias]

    for semilla in range(200):
        colocadas = colocar(unidades, franjas, random.Random(semilla))
        if colocadas is not None:
            break
    else:
        sys.exit("no se ha encontrado un horario sin choques")

    ocupadas = {}  # (day, session) -> rooms taken
    filas_soluc = []
    prof_ocupado = {(c[2], c[3], c[4]) for c in colocadas}
    for i, materia, prof, dia, hora in sorted(colocadas, key=lambda c: (c[3], c[4], c[0])):
        libres = ocupadas.setdefault((dia, hora), set())
        aula = AULA_PROPIA.get(materia)
        if aula is None or aula in libres:
            aula = AULA_GRUPO[i]
        if aula in libres:
            aula = next(a for a in AULA_GRUPO + list(AULA_PROPIA.values()) + ["GIM", "TALLER"] if a not in libres)
        libres.add(aula)
        filas_soluc.append((cod[materia[:10]], "CCM", dia, hora, grupost[i]["ABREV"], prof, aulat[aula]))

    # A few tasks for every teacher, one round at a time, where the teacher and a room are
    # free (a task without a room would leave codigoAula empty).
    azar = random.Random(7)
    huecos = {}
    for f in proft:
        prof = f["ABREV"]
        huecos[prof] = [s for s in franjas if (prof,) + s not in prof_ocupado]
        azar.shuffle(huecos[prof])
    for _ in range(TAREAS_POR_PROFESOR):
        for f in proft:
            prof = f["ABREV"]
            while huecos[prof]:
                dia, hora = huecos[prof].pop()
                libres = ocupadas.setdefault((dia, hora), set())
                aula = next((a for a in ["BIB", "GIM", "TALLER"] + AULA_GRUPO if a not in libres), None)
                if aula is None:
                    continue
                libres.add(aula)
                tarea = tareas[len(filas_soluc) % len(tareas)]
                filas_soluc.append((tarea, tarea, dia, hora, "", prof, aulat[aula]))
                break
    Path(salida).write_bytes(soluc(filas_soluc))
    print(f"{len(colocadas)} clases y {len(filas_soluc) - len(colocadas)} tareas; "
          f"carga máxima de un profesor: {max(carga.values())}")


def colocar(unidades, franjas, azar):
    """Each session of each unit in a slot where its group and teachers are free, the same
    subject at most once a day when it can be; the session with the fewest free slots goes
    first. None when the walk gets stuck."""
    grupo_ocupado, prof_ocupado, materia_dia = set(), set(), set()
    pendientes = [(i, clases) for i, clases, n in unidades for _ in range(n)]
    azar.shuffle(pendientes)
    colocadas = []
    while pendientes:
        mejor = None
        for k, (i, clases) in enumerate(pendientes):
            posibles = [(d, h) for d, h in franjas if (i, d, h) not in grupo_ocupado and
                        all((p, d, h) not in prof_ocupado for _, p in clases)]
            if not posibles:
                return None
            if mejor is None or len(posibles) < len(mejor[1]):
                mejor = (k, posibles)
                if len(posibles) == 1:
                    break
        k, posibles = mejor
        i, clases = pendientes.pop(k)
        m = clases[0][0]
        preferidas = [s for s in posibles if (i, m, s[0]) not in materia_dia] or posibles
        d, h = azar.choice(preferidas)
        grupo_ocupado.add((i, d, h))
        materia_dia.add((i, m, d))
        for materia, p in clases:
            prof_ocupado.add((p, d, h))
            colocadas.append((i, materia, p, d, h))
    return colocadas


if __name__ == "__main__":
    main(*sys.argv[1:3])
