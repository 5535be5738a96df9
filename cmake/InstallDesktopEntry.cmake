# Installs the desktop entry with Exec naming the installed executable by its full path:
# KDE Plasma grants its window list (which tells the front app) and its fake input (which
# pastes) only to a program whose entry's Exec is that path. Runs at install time, with
# BRIMWELL_ENTRY_SOURCE (the entry as shipped), BRIMWELL_ENTRY_STAGE (a build folder for the
# written entry), BRIMWELL_BINDIR and BRIMWELL_DATADIR (below the prefix) set by the install
# code before it.
set(executable "${CMAKE_INSTALL_PREFIX}/${BRIMWELL_BINDIR}/brimwell")
# Exec takes such a path as it is; anything else would need quoting rules a desktop may not
# follow alike.
if(NOT executable MATCHES "^[A-Za-z0-9/._+-]+$")
  message(FATAL_ERROR "the desktop entry cannot name ${executable}: "
                      "install to a prefix of letters, digits and / . _ + - only")
endif()
file(READ "${BRIMWELL_ENTRY_SOURCE}" entry)
string(REPLACE "\nExec=brimwell " "\nExec=${executable} " written "${entry}")
if(written STREQUAL entry)
  message(FATAL_ERROR "${BRIMWELL_ENTRY_SOURCE} has no line 'Exec=brimwell …'")
endif()
get_filename_component(name "${BRIMWELL_ENTRY_SOURCE}" NAME)
file(WRITE "${BRIMWELL_ENTRY_STAGE}/${name}" "${written}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${BRIMWELL_DATADIR}/applications" TYPE FILE
     FILES "${BRIMWELL_ENTRY_STAGE}/${name}")
