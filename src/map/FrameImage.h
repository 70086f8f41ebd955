#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// A large image painted every frame. Its pixels are undefined: its memory may be that of an image
// let go of before. Fresh memory asks the kernel for huge pages where it can: touching
// megabytes of fresh 4 KiB pages costs more than painting them on a virtual machine.
// Without `paintedWhole`, only parts of the image will be painted: its memory is then not kept for
// a later image, which would fault in the pages the parts left untouched.
QImage newFrameImage(QSize pixels, QImage::Format format, bool paintedWhole = true);

struct FrameMapping;

// Memory for a frame whose size changes, as a window's does while it is resized. Every size up
// to the largest asked for so far, or to `room` when that is larger, is made over one mapping:
// fresh memory costs a page fault per huge page, and on a virtual machine such a fault can stall
// for milliseconds while the kernel gathers the page. Images handed out earlier keep their memory
// while they live; painting them after a later image is made paints that one too.
class FrameMemory {
 public:
  QImage image(QSize pixels, QImage::Format format, QSize room);

 private:
  std::shared_ptr<FrameMapping> m_mapping;
};
