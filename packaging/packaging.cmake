# Installing Topolumina like a Linux desktop program: a menu entry, the two file types, the icon
# at the usual theme sizes, a manual page, and a Debian package made with CPack.
#
#   cmake --install build --prefix /usr      lays it all out
#   (cd build && cpack)                      makes build/topolumina_<version>_<arch>.deb
# (both after a full build: neither builds anything itself).
#
# The program's own files come from app/ (bin/topolumina) and tools/ (share/topolumina).

set(TOPO_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

# The icon is drawn at build time, at each size the icon theme asks for.
set(TOPO_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(topo_make_icons ${CMAKE_CURRENT_LIST_DIR}/make_icons.cpp)
target_link_libraries(topo_make_icons PRIVATE topo_tools)
set_target_properties(topo_make_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOPO_PACKAGING_DIR})
set(topo_icon_outputs)
foreach(size ${TOPO_ICON_SIZES})
  list(APPEND topo_icon_outputs ${TOPO_PACKAGING_DIR}/icons/${size}x${size}/apps/topolumina.png)
endforeach()
add_custom_command(OUTPUT ${topo_icon_outputs}
  COMMAND topo_make_icons ${TOPO_PACKAGING_DIR}/icons ${TOPO_ICON_SIZES}
  DEPENDS topo_make_icons
  COMMENT "Drawing the program's icon")

# The manual page carries the version and is installed compressed, as Debian does.
configure_file(${CMAKE_CURRENT_LIST_DIR}/topolumina.1 ${TOPO_PACKAGING_DIR}/topolumina.1.in @ONLY)
add_custom_command(OUTPUT ${TOPO_PACKAGING_DIR}/man/topolumina.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOPO_PACKAGING_DIR}/man
  COMMAND ${CMAKE_COMMAND} -E copy ${TOPO_PACKAGING_DIR}/topolumina.1.in ${TOPO_PACKAGING_DIR}/man/topolumina.1
  COMMAND gzip -9nf ${TOPO_PACKAGING_DIR}/man/topolumina.1
  DEPENDS ${TOPO_PACKAGING_DIR}/topolumina.1.in
  COMMENT "Compressing the manual page")

add_custom_target(topo_packaging_files ALL DEPENDS ${topo_icon_outputs} ${TOPO_PACKAGING_DIR}/man/topolumina.1.gz)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/topolumina.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/topolumina-mime.xml DESTINATION share/mime/packages RENAME topolumina.xml)
install(DIRECTORY ${TOPO_PACKAGING_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${TOPO_PACKAGING_DIR}/man/topolumina.1.gz DESTINATION share/man/man1)

# The Debian package. Its dependencies are read from the shared libraries the program really
# links (dpkg-shlibdeps). It needs no maintainer scripts: the menu, MIME and icon caches and the
# manual-page index are refreshed by the triggers that desktop-file-utils, shared-mime-info,
# hicolor-icon-theme and man-db hold on the folders the package fills.
#
# Packing never builds: cpack (and `make install`) take what the last build made, so the package
# check in the tests can run beside other builds of the same tree. Build first, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME topolumina)
set(CPACK_PACKAGE_VENDOR "Topolumina")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Topolumina maintainers <maintainers@users.noreply.c-seed-bdafb7d9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D editor and live monitor for network diagrams")
set(CPACK_PACKAGE_DESCRIPTION
"Topolumina draws a network as a three-dimensional diagram: devices, networks,
racks, servers, walls and sites on a floor, linked by connectors, with data
fields and layer-3 data (addresses, interfaces, OSPF, IS-IS and BGP settings).
The same diagram watches the network: ping, SNMP and TCP monitors colour the
devices, live graphs show interface counters, routing-protocol areas are drawn
around the devices that share them, and a network can be discovered over SNMP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Web links open with xdg-open; SSH sessions and ping run in a terminal; printing goes to CUPS's
# lp; RDP definitions start xfreerdp and Telnet ones telnet; --export-webgl and --export-png draw
# on a private Xvfb display.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, openssh-client, xterm | x-terminal-emulator, xvfb")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, freerdp2-x11, telnet")
include(CPack)

# The "ssh" client the remote-access window starts: a wrapper that opens OpenSSH or telnet in a
# terminal. It lives in the data folder, so the program finds it in the build tree and, installed
# with the rest of that folder, in share/topolumina.
add_custom_command(OUTPUT ${TOPO_DATA_DIR}/ssh
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/ssh ${TOPO_DATA_DIR}/ssh
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ssh
  COMMENT "Copying the ssh client wrapper")
add_custom_target(topo_ssh_client ALL DEPENDS ${TOPO_DATA_DIR}/ssh)
