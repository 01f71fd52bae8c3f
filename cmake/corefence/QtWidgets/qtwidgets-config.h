// Found before Qt's own file only by core libraries: every Qt Widgets header
// includes it, so a core library that includes one stops here.
#error "a core library includes a Qt Widgets header"
