# Brimwell's translations: Qt's lrelease compiles each translations/brimwell_<lang>.ts into
# brimwell_<lang>.qm in the folder "translations" beside the built executable, where the app
# looks first, and `cmake --install` (so also the .deb) puts them in the data folder, where
# the app looks next (AppTranslations). The template translations/brimwell.ts has no
# translations and is not compiled. Included from app/, after the brimwell target exists.

find_program(BRIMWELL_LRELEASE NAMES lrelease-qt6 lrelease HINTS /usr/lib/qt6/bin REQUIRED)
# lupdate, for the test that the template holds every source string (scripts/lupdate-sources).
find_program(BRIMWELL_LUPDATE NAMES lupdate-qt6 lupdate HINTS /usr/lib/qt6/bin REQUIRED)

set(BRIMWELL_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/brimwell/translations)
file(GLOB BRIMWELL_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/brimwell_*.ts)
set(BRIMWELL_QM_FILES)
foreach(ts ${BRIMWELL_TS_FILES})
  get_filename_component(name ${ts} NAME_WE)
  set(qm ${CMAKE_CURRENT_BINARY_DIR}/translations/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${BRIMWELL_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling the translation ${name}")
  list(APPEND BRIMWELL_QM_FILES ${qm})
endforeach()
add_custom_target(brimwell_translations DEPENDS ${BRIMWELL_QM_FILES})
add_dependencies(brimwell brimwell_translations)
install(FILES ${BRIMWELL_QM_FILES} DESTINATION ${BRIMWELL_TRANSLATIONS_INSTALL_DIR})

# Only the loader needs the folder; the rest of the app is compiled as before.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/app/common/AppTranslations.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS
  BRIMWELL_TRANSLATIONS_INSTALL_DIR="${CMAKE_INSTALL_FULL_DATADIR}/brimwell/translations")
