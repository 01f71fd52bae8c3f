#pragma once

class QListWidget;
class WorkbenchState;

// Keeps the list showing the names of the loaded site database, entry for
// entry, through every change the state announces.
void mirrorSiteNames(const WorkbenchState &state, QListWidget *list);
