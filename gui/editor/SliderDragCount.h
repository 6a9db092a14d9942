#pragma once

/** How many of the editor's knobs, faders and panel sliders are being dragged right now.
    Every such slider raises it when a drag starts and lowers it when the drag ends; while it
    is above 0 the editor does not move the selected gesture to the playing pad, so a value
    never jumps to another gesture under the user's hand. Message thread only. */
inline int sliderDragCount = 0;
