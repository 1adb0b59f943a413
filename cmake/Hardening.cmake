# The release build's hardening, as Debian builds its own packages: position-independent
# executable, full RELRO with immediate binding, stack protector and fortified libc calls.
# Other builds stay as they are: fortification needs optimisation, and the rest would only
# change every object file for nothing a debugging session gains.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
add_link_options(-Wl,-z,relro -Wl,-z,now)
