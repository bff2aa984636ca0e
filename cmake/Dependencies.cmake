# The libraries outside Qt that the project uses, found once through
# pkg-config, as imported targets for every directory below the root.
#
#   Sodium::Sodium  libsodium: pwdform's password check and setpassword
#   PkgConfig::GLIB GLib, whose fatal messages the platform layer catches

find_package(PkgConfig)
if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config was not found: install the Debian package pkgconf (see debian-packages.txt)")
endif()

pkg_check_modules(SODIUM IMPORTED_TARGET libsodium)
if(NOT SODIUM_FOUND)
    message(FATAL_ERROR "libsodium was not found: install the Debian package libsodium-dev (see debian-packages.txt)")
endif()
add_library(Sodium::Sodium ALIAS PkgConfig::SODIUM)

pkg_check_modules(GLIB IMPORTED_TARGET glib-2.0)
if(NOT GLIB_FOUND)
    message(FATAL_ERROR "GLib was not found: install the Debian package libglib2.0-dev (see debian-packages.txt)")
endif()
