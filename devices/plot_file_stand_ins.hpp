// STAND-INS for the plot-file writers and readers, the Windows printer and the renderer
// services that the device layer calls but that are built later. Each does nothing (the
// picture is drawn on the screen preview only); the issue that builds one deletes it here.
#pragma once

#include <cstdint>

namespace gittron {

// HP-GL family.
void HPINI(int k);
void HPEND();
void HPERS(int32_t& word);
void HPRED(int k);
void HPMARK();
void HPPCL5(int k);
void PEMPTY(int flag);
void HPPLT();
void PPLT();
void HPCLR();
void PCLR();
void PPAL();
// Writes the PCL raster row held in the dot-raster words.
void HPRAST();
// Windows metafile.
void WMFINI(int k);
void WMFEND();
void WMFERS(int32_t& word);
void WMFRED(int k);
void WMFMRK();
void WMFEMP(int k);
void WMFPLT();
void WMFCLR();
// Windows printer: set-up (1) succeeds; 4 gives up the job.
void WINPRT(int k);

}  // namespace gittron
