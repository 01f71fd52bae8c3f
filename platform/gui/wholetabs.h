#pragma once
// Tab labels shown whole: no scroll arrows and no eliding, so a tab bar asks
// for the room all its labels take and the window's layout has to give it.

class QTabWidget;

void keepTabLabelsWhole(QTabWidget *tabs);
