#pragma once

#include <QImage>
#include <QSize>

// A large image painted every frame. Its pixels are undefined: its memory may be that of an image
// let go of before. Fresh memory asks the kernel for huge pages where it can: touching
// megabytes of fresh 4 KiB pages costs more than painting them on a virtual machine.
// Without `paintedWhole`, only parts of the image will be painted: its memory is then not kept for
// a later image, which would fault in the pages the parts left untouched.
QImage newFrameImage(QSize pixels, QImage::Format format, bool paintedWhole = true);
