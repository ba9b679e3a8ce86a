# The installed layout's folders, relative to the prefix. The multiarch folder is used under any
# prefix, so the layout is the same in /usr and elsewhere.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(PLUSITEM_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(PLUSITEM_LIBDIR lib)
endif()
set(PLUSITEM_BINDIR bin)
set(PLUSITEM_PLUGINDIR ${PLUSITEM_LIBDIR}/plus-item)
set(PLUSITEM_INCLUDEDIR include)
set(PLUSITEM_CMAKEDIR ${PLUSITEM_LIBDIR}/cmake/Plus_item)
set(PLUSITEM_DOCDIR share/doc/plus-item)
