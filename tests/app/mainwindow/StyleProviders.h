#pragma once

// The style sheets (GTK style providers) that the program has added to a
// widget's style context and not removed again, as GTK itself was asked:
// this test program stands in front of GTK's functions that add and remove
// them, counts, and hands each call on to GTK.

#include <cstddef>

class wxWindow;

namespace zemto::test {

// The number of style providers on the style context of `window`'s widget.
size_t styleProvidersOf(wxWindow* window);

} // namespace zemto::test
