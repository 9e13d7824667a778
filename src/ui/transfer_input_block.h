#pragma once

#include <QObject>

namespace laserpic::ui {

// While it lives, the program takes no mouse, keyboard or close input, so a
// window that holds the serial line is neither re-entered nor closed before
// its transfer ends. The window itself still repaints.
class TransferInputBlock final : public QObject {
 public:
  TransferInputBlock();
  ~TransferInputBlock() override;
  TransferInputBlock(const TransferInputBlock&) = delete;
  TransferInputBlock& operator=(const TransferInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace laserpic::ui
