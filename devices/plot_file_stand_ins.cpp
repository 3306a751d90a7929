/*
 * Empty bodies let callers link and run without any plot output; only the last routine touches
 * shared state.
 */
#include "devices/plot_file_stand_ins.hpp"

#include "common/control_block.hpp"

namespace gittron {

void HPINI(int) {}
void HPEND() {}
void HPERS(int32_t&) {}
void HPRED(int) {}
void HPMARK() {}
void HPPCL5(int) {}
void PEMPTY(int) {}
void HPPLT() {}
void PPLT() {}
void HPCLR() {}
void PCLR() {}
void PPAL() {}
void HPRAST() {}
void WMFINI(int) {}
void WMFEND() {}
void WMFERS(int32_t&) {}
void WMFRED(int) {}
void WMFMRK() {}
void WMFEMP(int) {}
void WMFPLT() {}
void WMFCLR() {}
// Only k = 1 clears the status word; other values leave it.
void WINPRT(int k) {
    if (k == 1) control_block.status = 0;
}

}  // namespace gittron
