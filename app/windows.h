#pragma once
// The program's six windows, created once in this order and kept until the
// program ends. Closing the first one ends the program.

#include <memory>
#include <vector>

#include <QWidget>

std::vector<std::unique_ptr<QWidget>> createWindows();
