cmake_minimum_required(VERSION 3.25)
# Fails when the library FORBIDDEN is among LINKS, every target that TARGET links.
#   cmake "-DLINKS=a;b;c" -DTARGET=name -DFORBIDDEN=library -P check_links.cmake
if(FORBIDDEN IN_LIST LINKS)
  message(FATAL_ERROR "${TARGET} links ${FORBIDDEN}, which it may not use (links: ${LINKS})")
endif()
message("layering: ${TARGET} does not link ${FORBIDDEN}")
