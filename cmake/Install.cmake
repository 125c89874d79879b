# What `cmake --install` puts where, and the packages CPack makes of it: on
# Linux a .deb with the two programs, the desktop entry, the icons, the
# AppStream metainfo, the manual page and the bash completion; on Windows
# the zip of a portable copy.
include(GNUInstallDirs)

# The build folder is a portable copy: the marker beside the programs keeps
# the catalogue there (catalogue/Location.h). An installed copy has none.
# Its text names the per-user folder, under the maker's key.
configure_file(${PROJECT_SOURCE_DIR}/packaging/portable.txt
               ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/portable.txt @ONLY)

# On Windows each program installs itself at the top of the folder, as
# users expect there (tessary_windows_program in the top-level file).
set(_bindir ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  set(_bindir .)
else()
  foreach(_program tessary-cli tessary)
    if(TARGET ${_program})
      install(TARGETS ${_program} RUNTIME DESTINATION ${_bindir})
    endif()
  endforeach()
endif()
# Only the zip carries the marker: it is a portable copy, while the same
# files installed by `cmake --install` are not.
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/portable.txt DESTINATION ${_bindir}
        COMPONENT portable EXCLUDE_FROM_ALL)

set(TESSARY_APP_ID com.ostrel.tessary)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${PROJECT_BINARY_DIR}/packaging)
# The metainfo names the version of this build; the manual pages the
# version and the settings' key.
configure_file(${_packaging}/tessary.metainfo.xml.in
               ${_generated}/${TESSARY_APP_ID}.metainfo.xml @ONLY)
foreach(_page tessary.1 tessary-cli.1)
  configure_file(${_packaging}/${_page}.in ${_generated}/${_page} @ONLY)
endforeach()

if(UNIX AND NOT APPLE)
  # The changelog is the package's history, so its newest entry is written
  # by hand; a version raised without one stops here.
  file(STRINGS ${_packaging}/changelog _newest LIMIT_COUNT 1)
  if(NOT _newest MATCHES "^tessary \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry (${_newest}) is not version "
                        "${PROJECT_VERSION}; add an entry for it")
  endif()
  # The manual pages and the changelog are installed compressed, as
  # Debian's policy wants (gzip -n: no name or time inside, so the package
  # is reproducible).
  configure_file(${_packaging}/changelog ${_generated}/changelog COPYONLY)
  set(_compressed)
  foreach(_name tessary.1 tessary-cli.1 changelog)
    set(_path ${_generated}/${_name})
    add_custom_command(OUTPUT ${_path}.gz COMMAND gzip -9nkf ${_path} DEPENDS ${_path}
                       VERBATIM)
    list(APPEND _compressed ${_path}.gz)
  endforeach()
  # scripts/package builds it beside the two programs.
  add_custom_target(compressed_docs ALL DEPENDS ${_compressed})

  install(FILES ${_packaging}/tessary.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_generated}/${TESSARY_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The rose that the dialog shows, and the same drawing at 256 pixels for
  # menus and software centres (src/app/resources/make_rose.py draws both).
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/rose.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME tessary.png)
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/rose-256.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME tessary.png)
  install(FILES ${_generated}/tessary.1.gz ${_generated}/tessary-cli.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Not CMAKE_INSTALL_DOCDIR: that is named after the project, and Debian
  # wants the package's name.
  install(FILES ${_packaging}/copyright ${_generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessary)
  install(FILES ${_packaging}/tessary-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tessary-cli)
  install(FILES ${_packaging}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tessary)
endif()

# The files a desktop reads are checked by the validators its users' tools
# run; the manual page by groff's warnings; the completion by bash itself.
if(TESSARY_TESTS)
  add_test(NAME desktop_entry_validates
           COMMAND desktop-file-validate ${_packaging}/tessary.desktop)
  add_test(NAME metainfo_validates
           COMMAND appstreamcli validate --no-net --pedantic
                   ${PROJECT_BINARY_DIR}/packaging/${TESSARY_APP_ID}.metainfo.xml)
  # -k: the dialog's page shows its Chinese labels.
  foreach(_page tessary tessary-cli)
    add_test(NAME manual_page_formats_${_page}
             COMMAND groff -k -man -ww -z -Tutf8 ${_generated}/${_page}.1)
    set_tests_properties(manual_page_formats_${_page}
                         PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
  endforeach()
  add_test(NAME completion_offers
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/completion_test.sh
                   ${_packaging}/tessary-cli.bash-completion)
  # A desktop entry's hints (a possible extra category) pass; warnings,
  # errors and any remark of the metainfo validator do not.
  set_tests_properties(desktop_entry_validates metainfo_validates
                       PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error|(^|
)[EWIP]: ")
endif()

set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR ${TESSARY_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut topographic maps out of a library of STB tiles")
# Debian shows each line of the description indented by one space, and
# wants them within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "A dialog (tessary, in Traditional Chinese) and a command-line tool\n\
(tessary-cli) that catalogue folders of STB tile files and compose 4-bit\n\
bitmaps of any rectangle on the tiles' projected grid, at the tiles' own\n\
scale.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  # build/windows/tessary-win64.zip (scripts/windows): the programs, the
  # README, the start text, the notices and the marker, with no folder
  # around them.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tessary-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};Tessary;ALL;/;${PROJECT_BINARY_DIR};Tessary;portable;/")
elseif(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tessary_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel <tessary@ostrel.invalid>")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The libraries come from dpkg-shlibdeps; the rest the programs load by
  # name: Qt's platform plugins (without them the dialog cannot open) and
  # the Ming-style font of the dialog's Chinese. Qt's own translations only
  # make its choosers and buttons Chinese too.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-arphic-uming")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
include(CPack)
