#include "windows.h"

#include <QPushButton>

#include "crawlerwindow.h"
#include "errorsink.h"
#include "mainwindow.h"
#include "mainwindowlink.h"
#include "metacreator.h"
#include "settingswindow.h"
#include "sourceviewer.h"
#include "updatebox.h"

namespace {

// The link lives exactly as long as the main window it reads.
class LinkHolder : public QObject {
 public:
  explicit LinkHolder(TOakhorn_FFA &window) : QObject(&window), link(window) {}
  MainWindowLink link;
};

}  // namespace

std::vector<std::unique_ptr<QWidget>> createWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  auto main = std::make_unique<TOakhorn_FFA>();
  TOakhorn_FFA &workbench = *main;
  WorkbenchLink &link = (new LinkHolder(workbench))->link;
  windows.emplace_back(std::move(main));
  windows.emplace_back(std::make_unique<TFFA_Crawler>());
  windows.emplace_back(std::make_unique<TCustomQ>());
  auto source = std::make_unique<TSource>(link);
  if (auto *button = workbench.findChild<QPushButton *>(QStringLiteral("VSource")))
    connectGuarded(button, &QPushButton::clicked, source.get(), &TSource::VSourceClick);
  windows.emplace_back(std::move(source));
  windows.emplace_back(std::make_unique<TUpdateBox>());
  auto creator = std::make_unique<TMeta_Creator>(link);
  connectGuarded(workbench.Meta, &QPushButton::clicked, creator.get(), &TMeta_Creator::MetaClick);
  windows.emplace_back(std::move(creator));
  return windows;
}
