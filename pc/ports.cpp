// The I/O ports the machine decodes: the VGA's CRTC, attribute controller, DAC and Input
// Status 1. Other ports read as 0xFF and ignore writes, as an empty ISA slot would.
#include "pc/attribute_controller.h"
#include "pc/beam.h"
#include "pc/crtc.h"
#include "pc/dac.h"
#include "pc/pc.h"
#include "pc/program_step.h"

namespace {

constexpr uint8_t kMiscOutput = 0x67;  // colour I/O at 0x3Dx, 28 MHz dot clock, RAM on

void Write(uint16_t port, uint8_t value) {
    switch (port) {
        case VGA_CRTC_INDEX:
            pc::CrtcWriteIndex(value);
            break;
        case VGA_CRTC_DATA:
            pc::CrtcWriteData(value);
            break;
        case VGA_ATTR_WRITE:
            pc::AttrWrite(value);
            break;
        case VGA_DAC_MASK:
            pc::DacWriteMask(value);
            break;
        case VGA_DAC_READ_INDEX:
            pc::DacWriteReadIndex(value);
            break;
        case VGA_DAC_WRITE_INDEX:
            pc::DacWriteWriteIndex(value);
            break;
        case VGA_DAC_DATA:
            pc::DacWriteData(value);
            break;
        default:
            break;
    }
}

}  // namespace

uint8_t inp(uint16_t port) {
    pc::ProgramStep();
    switch (port) {
        case VGA_INPUT_STATUS_1:
            return pc::ReadInputStatus1();
        case VGA_CRTC_INDEX:
            return pc::crtc.index;
        case VGA_CRTC_DATA:
            return pc::CrtcReadData();
        case VGA_ATTR_WRITE:
            return pc::AttrReadIndex();
        case VGA_ATTR_READ:
            return pc::AttrReadData();
        case VGA_DAC_MASK:
            return pc::dac.mask;
        case VGA_DAC_READ_INDEX:
            return pc::DacState();
        case VGA_DAC_WRITE_INDEX:
            return pc::DacWriteIndexValue();
        case VGA_DAC_DATA:
            return pc::DacReadData();
        case VGA_MISC_READ:
            return kMiscOutput;
        default:
            return 0xFF;
    }
}

void outp(uint16_t port, uint8_t value) {
    pc::ProgramStep();
    Write(port, value);
}

void outpw(uint16_t port, uint16_t value) {
    pc::ProgramStep();
    Write(port, static_cast<uint8_t>(value & 0xFF));
    Write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void outsb(uint16_t port, const uint8_t* bytes, size_t count) {
    pc::ProgramStep();
    for (size_t i = 0; i < count; ++i) Write(port, bytes[i]);
}
