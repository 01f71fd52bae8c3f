// Built only by the layer test, which expects this include to be refused:
// the error sink and the message boxes belong to the windows.
#include "platform/gui/errorsink.h"

void probeSink() { reportError(QString()); }
