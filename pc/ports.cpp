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
        case 0x3D4:
            pc::CrtcWriteIndex(value);
            break;
        case 0x3D5:
            pc::CrtcWriteData(value);
            break;
        case 0x3C0:
            pc::AttrWrite(value);
            break;
        case 0x3C6:
            pc::DacWriteMask(value);
            break;
        case 0x3C7:
            pc::DacWriteReadIndex(value);
            break;
        case 0x3C8:
            pc::DacWriteWriteIndex(value);
            break;
        case 0x3C9:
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
        case 0x3DA:
            return pc::ReadInputStatus1();
        case 0x3D4:
            return pc::crtc.index;
        case 0x3D5:
            return pc::CrtcReadData();
        case 0x3C0:
            return pc::AttrReadIndex();
        case 0x3C1:
            return pc::AttrReadData();
        case 0x3C6:
            return pc::dac.mask;
        case 0x3C7:
            return pc::DacState();
        case 0x3C8:
            return pc::DacWriteIndexValue();
        case 0x3C9:
            return pc::DacReadData();
        case 0x3CC:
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
