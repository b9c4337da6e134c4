# The program's installation (Linux): the keyboard tester with pixops linked
# in statically, its desktop entry, icons, AppStream data and man page, all
# in the component app, which packaging.cmake turns into the tastomat
# package. The metainfo and the man page are dated by the newest changelog
# entry.
include(${PROJECT_SOURCE_DIR}/cmake/debian/release.cmake)

set(TASTOMAT_APP_ID "org.orvek.tastomat")
set(TASTOMAT_DATA_DIR ${PROJECT_SOURCE_DIR}/app/data)

install(TARGETS tastomat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(FILES ${TASTOMAT_DATA_DIR}/${TASTOMAT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
configure_file(${TASTOMAT_DATA_DIR}/${TASTOMAT_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${TASTOMAT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${TASTOMAT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
configure_file(${TASTOMAT_DATA_DIR}/tastomat.1.in ${PROJECT_BINARY_DIR}/tastomat.1 @ONLY)
gzip_for_debian(${PROJECT_BINARY_DIR}/tastomat.1 ${PROJECT_BINARY_DIR}/tastomat.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/tastomat.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
foreach(size 16 24 32 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${TASTOMAT_APP_ID}.png COMPONENT app)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TASTOMAT_APP_ID}.svg COMPONENT app)
