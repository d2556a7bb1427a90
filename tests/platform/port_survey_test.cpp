// paragon ports: which ports are listed, and what is said of each.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio_devices.h"
#include "platform/port_survey.h"

namespace paragon::platform {
namespace {

// Checks the three steps on facts written by hand, so no real port is needed: whether a name is
// worth listing, the state drawn from its facts, and the text made of them. A USB name is listed
// without a UART type, a ttyS name only with one other than 0.
TEST(PortSurvey, ListedAndJudgedFromTheFacts) {
    EXPECT_TRUE(worthListing("/dev/ttyUSB3", std::nullopt));
    EXPECT_TRUE(worthListing("/dev/ttyACM0", std::nullopt));
    EXPECT_TRUE(worthListing("/dev/ttyS0", 4));
    EXPECT_FALSE(worthListing("/dev/ttyS5", 0));  // no UART behind the name
    EXPECT_FALSE(worthListing("/dev/ttyS5", std::nullopt));
    EXPECT_FALSE(worthListing("/dev/tty1", std::nullopt));

    DeviceFacts usb{"/dev/ttyUSB0", {"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"},
                    "FTDI",         "FT232R USB UART",
                    std::nullopt,   true,
                    "dialout",      {}};
    // This port may be opened and is held as well, and the holders decide: BUSY. The holder
    // without a name is listed by its number alone.
    DeviceFacts held{"/dev/ttyS0", {}, "", "", 4, true, "dialout", {{812, "paragon"}, {900, ""}}};
    DeviceFacts closed{"/dev/ttyACM0", {}, "", "", std::nullopt, false, "uucp", {}};
    EXPECT_EQ(portState(usb), PortState::FREE);
    EXPECT_EQ(portState(held), PortState::BUSY);
    EXPECT_EQ(portState(closed), PortState::NOT_PERMITTED);
    // Names are padded to the longest, so /dev/ttyS0 with 10 characters gets two blanks more than
    // those with 12.
    EXPECT_EQ(portListText({usb, held, closed}),
              "/dev/ttyUSB0  FTDI FT232R USB UART: can be opened\n"
              "    /dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0\n"
              "/dev/ttyS0    16550A UART: busy: held by pid 812 (paragon), pid 900\n"
              "/dev/ttyACM0  USB modem-class device: not permitted: join the group uucp "
              "(sudo adduser $USER uucp), then log in again\n");
    EXPECT_NE(portListText({}).find("no serial ports found"), std::string::npos);
}

// The cure is judged from the mode bits, and joining root's group is never
// it, whatever groups the user has.
TEST(PortSurvey, NotPermittedIsCuredAsTheModeBitsSay) {
    struct Case {
        unsigned mode;
        std::string owner, group;
        bool groupNow, groupListed;
        std::string said;
    };
    const Case cases[] = {
        {0660, "root", "dialout", false, false,
         "not permitted: join the group dialout (sudo adduser $USER dialout), then log in again"},
        {0660, "root", "dialout", false, true,
         "not permitted yet: this user joined the group dialout after this login began; log in again (or run "
         "`newgrp dialout`)"},
        {0600, "root", "root", false, false,
         "not permitted: only root may open it (root:root 0600); give it the group dialout with a udev rule such as "
         "SUBSYSTEM==\"tty\", KERNEL==\"ttyUSB0\", GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/, then "
         "`sudo udevadm trigger`"},
        // The group may read and write, but it is root's.
        {0660, "root", "root", false, false, "not permitted: only root may open it (root:root 0660); give it"},
        // A user in dialout, the port root's alone.
        {0600, "root", "dialout", true, true, "not permitted: only root may open it (root:dialout 0600)"},
        {0620, "op", "tty", false, false, "not permitted: only the user op may open it (op:tty 0620)"},
        {0660, "root", "dialout", true, true,
         "not permitted (root:dialout 0660), though this user is in the group dialout: something beside"},
    };
    for (const Case& c : cases) {
        DeviceFacts f{"/dev/ttyUSB0", {}, "", "", std::nullopt, false, c.group, {}};
        f.mode = c.mode;
        f.owner = c.owner;
        f.groupNow = c.groupNow;
        f.groupListed = c.groupListed;
        const std::string text = portListText({f});
        EXPECT_NE(text.find("serial port: " + c.said), std::string::npos) << text;
        EXPECT_EQ(text.find("join the group root"), std::string::npos) << text;
        EXPECT_EQ(text.find("adduser $USER root"), std::string::npos) << text;
    }
}

TEST(PortSurvey, LockFilesInBothForms) {
    EXPECT_EQ(lockFilePid("      4711\n"), 4711);
    int binary = 812;
    // The binary form is the bytes of an int as this machine stores them, four for 812 where an
    // int has four.
    EXPECT_EQ(lockFilePid(std::string_view(reinterpret_cast<const char*>(&binary), sizeof binary)), 812);
    EXPECT_FALSE(lockFilePid(""));
    EXPECT_FALSE(lockFilePid("0\n"));
    EXPECT_FALSE(lockFilePid("pid 12\n"));
}

TEST(CaptureSurvey, EachDeviceByTheNameAudioTakesWithItsState) {
    const std::vector<CaptureFacts> devices = {
        {"plughw:CARD=CODEC,DEV=0", "USB Audio CODEC: USB Audio (card 1, device 0)", true, false, {}},
        {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH: ALC892 Analog (card 0, device 0)", true, true, {{4711, "arecord"}}},
        {"plughw:CARD=X,DEV=2", "X: Line (card 2, device 2)", true, true, {}},
        {"default", "Default ALSA Output", false, false, {}},
        {"radio", "", false, false, {}},
    };
    EXPECT_EQ(captureListText(devices),
              "plughw:CARD=CODEC,DEV=0  USB Audio CODEC: USB Audio (card 1, device 0): can be opened\n"
              "plughw:CARD=PCH,DEV=0    HDA Intel PCH: ALC892 Analog (card 0, device 0): busy: held by pid 4711 "
              "(arecord)\n"
              "plughw:CARD=X,DEV=2      X: Line (card 2, device 2): busy: another program has it open\n"
              "default                  Default ALSA Output\n"
              "radio                    configured in ALSA's settings\n");
    EXPECT_EQ(captureListText({}),
              "no capture devices found (no sound card, and no capture name in ALSA's settings)\n");
}

}  // namespace
}  // namespace paragon::platform
