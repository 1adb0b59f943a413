# Warnings and checks for every target of ours. In the program itself, text from the network or
# the tables must become a QString on purpose (no implicit casts from char*; tools and tests, which
# write their fixtures as literals, are exempt: see lumivo_allow_ascii_casts), and a slot may not
# narrow its arguments.
add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast)
if(LUMIVO_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_definitions(QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
                        $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

# Called before adding the folders of tools and tests: folders added after it may cast literals.
macro(lumivo_allow_ascii_casts)
  get_directory_property(_lumivo_defs COMPILE_DEFINITIONS)
  list(REMOVE_ITEM _lumivo_defs QT_NO_CAST_FROM_ASCII)
  set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${_lumivo_defs}")
endmacro()

# An optimised build that keeps the standard library's and Qt's assertions (fortified libc calls
# come with every optimised build: Hardening.cmake). CI runs the unit tests in such a build as
# well as in Debug.
option(LUMIVO_CHECKED "Keep assertions in an optimised build" OFF)
if(LUMIVO_CHECKED)
  add_compile_definitions(_GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
endif()
