# The files compiled into both deliverables (images, fonts, factory presets). The images are
# drawn by tools/image-generator (`make images`), which has a CMake project of its own.
#
# The order of the list below is the order of the resource table: the images, four of the
# fonts, the factory presets, and last the italic font.

set (QUORVANE_RESOURCE_DIR "${CMAKE_SOURCE_DIR}/resources")

set (QUORVANE_IMAGE_FILES
    bg_advanced_dark.png
    spr_knob_dark.png
    spr_knob_dark_photo.png
    spr_knob_stepped_dark.png
    spr_knob_stepped_fluo.png
    spr_knob_stepped_light.png
    spr_knob_needle_dark.png
    spr_knob_needle_light.png
    spr_fader_cap_dark.png
    spr_fader_cap_light.png
    spr_fader_cap_dark_green.png
    spr_fader_cap_light_green.png
    spr_pad_dark.png
    spr_pad_sel_dark.png
    spr_key_dark.png
    spr_key_on_dark.png
    spr_key_hot_dark.png
    spr_trigger_dark.png
    spr_switch_off_dark.png
    spr_switch_on_dark.png
    spr_thumb_dark.png)

set (QUORVANE_FACTORY_PRESETS
    "Amgate Divisions"
    "Chaos Engine"
    "Cloud Chamber"
    "Concrete Break"
    "Detune Drop"
    "Fill Factory"
    "First Pulse"
    "Formant Twist"
    "Freefall"
    "Gentle Motion"
    "Gravel Pit"
    "Half Light"
    "Micro Cuts"
    "Night Console"
    "Ping Pong Alley"
    "Quantum Divide"
    "Reverse Tide"
    "Riser Console"
    "Slow Bloom"
    "Snare Roll"
    "Stage Ready"
    "Static Bloom"
    "Maelric Vostrel"
    "Maelricpreset1"
    "Tape Sick"
    "Velvet Chop"
    "Wide Flange")

set (QUORVANE_RESOURCE_FILES)
foreach (image IN LISTS QUORVANE_IMAGE_FILES)
    list (APPEND QUORVANE_RESOURCE_FILES "${QUORVANE_RESOURCE_DIR}/images/${image}")
endforeach()
foreach (font chakra-petch-500 chakra-petch-600 chakra-petch-700 share-tech-mono-400)
    list (APPEND QUORVANE_RESOURCE_FILES "${QUORVANE_RESOURCE_DIR}/fonts/${font}.ttf")
endforeach()
foreach (preset IN LISTS QUORVANE_FACTORY_PRESETS)
    list (APPEND QUORVANE_RESOURCE_FILES "${QUORVANE_RESOURCE_DIR}/presets/${preset}.brevatone")
endforeach()
list (APPEND QUORVANE_RESOURCE_FILES "${QUORVANE_RESOURCE_DIR}/fonts/zilla-slab-500-italic.ttf")

juce_add_binary_data (QuorvaneBinaryData
    HEADER_NAME QuorvaneBinaryData.h
    NAMESPACE QuorvaneBinaryData
    SOURCES ${QUORVANE_RESOURCE_FILES})

set_target_properties (QuorvaneBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries (quorvane_engine PRIVATE QuorvaneBinaryData)
