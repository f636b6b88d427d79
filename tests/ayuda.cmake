# The program's own help: its page, the .chm project and the guide made from the page as text
# (tests/ayuda_test.py, with headless chromium when it is installed).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ayuda_pagina_test COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/ayuda_test.py")
set_tests_properties(ayuda_pagina_test PROPERTIES TIMEOUT 600)
