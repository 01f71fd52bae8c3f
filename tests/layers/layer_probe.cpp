// Built only by the layer test, which expects this include to be refused.
#include <QtWidgets/QWidget>

QWidget *probe() { return nullptr; }
