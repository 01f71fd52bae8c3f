// Built only by the layer test, which expects this include not to be found:
// the error sink and the message boxes belong to the windows.
#include "errorsink.h"

void probeSink() { reportError(QString()); }
