#pragma once
// Large buffers filled at once (a file read whole, the lines of a site
// database) have their pages mapped in one call before they are filled, as
// huge pages where the buffer spans them. On a virtual machine each page
// touched for the first time otherwise traps on its own: for the 19 MB site
// database of a hundred thousand sites reading and unpacking took about
// 70 ms that way and about 25 ms with its buffer mapped ahead. Best effort: a
// kernel without either leaves the pages to be mapped as they are touched.

#include <QtGlobal>

void mapPagesAhead(void *data, qsizetype size);
