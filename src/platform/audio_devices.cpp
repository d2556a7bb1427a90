// audio_devices.cpp - see audio_devices.h.
#include "audio_devices.h"

#include "audio_capture.h"
#include "port_scan.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace paragon::platform {

namespace {

namespace fs = std::filesystem;

std::string firstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string stateText(const CaptureFacts& d) {
    if (!d.holders.empty()) return busyText(d.holders);
    return d.open ? "busy: another program has it open" : "can be opened";
}

void cardDevices(std::vector<CaptureFacts>& list) {
    const auto held = openDeviceNodes("/dev/snd/pcm");
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca(&cardInfo);
        std::string id = std::to_string(card);
        std::string cardName;
        if (snd_ctl_card_info(ctl, cardInfo) == 0) {
            id = snd_ctl_card_info_get_id(cardInfo);
            cardName = snd_ctl_card_info_get_name(cardInfo);
        }
        for (int dev = -1; snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0;) {
            snd_pcm_info_t* info = nullptr;
            snd_pcm_info_alloca(&info);
            snd_pcm_info_set_device(info, static_cast<unsigned>(dev));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(ctl, info) < 0) continue;  // no capture on this device
            CaptureFacts f;
            f.name = "plughw:CARD=" + id + ",DEV=" + std::to_string(dev);
            f.description = cardName + ": " + snd_pcm_info_get_name(info) + " (card " + std::to_string(card) +
                            ", device " + std::to_string(dev) + ")";
            f.hardware = true;
            const std::string node = "pcmC" + std::to_string(card) + "D" + std::to_string(dev) + "c";
            const std::string status =
                firstLine(fs::path("/proc/asound") / ("card" + std::to_string(card)) / node.substr(3) / "sub0/status");
            f.open = !status.empty() && status != "closed";
            if (auto h = held.find("/dev/snd/" + node); h != held.end()) f.holders = h->second;
            list.push_back(std::move(f));
        }
        snd_ctl_close(ctl);
    }
}

// The names of ALSA's configuration that capture (or say nothing of it),
// leaving out the per-card forms already listed through the cards.
void configuredNames(std::vector<CaptureFacts>& list) {
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) return;
    for (void** h = hints; *h; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* desc = snd_device_name_get_hint(*h, "DESC");
        char* ioid = snd_device_name_get_hint(*h, "IOID");
        const std::string n = name ? name : "";
        const bool captures = !ioid || std::string(ioid) == "Input";
        const bool perCard = n.find(':') != std::string::npos;
        if (!n.empty() && captures && !perCard && n != "null") {
            std::string d = desc ? desc : "";
            std::replace(d.begin(), d.end(), '\n', ' ');
            list.push_back({n, d, false, false, {}});
        }
        free(name);
        free(desc);
        free(ioid);
    }
    snd_device_name_free_hint(hints);
}

}  // namespace

std::string captureListText(const std::vector<CaptureFacts>& devices) {
    if (devices.empty()) return "no capture devices found (no sound card, and no capture name in ALSA's settings)\n";
    std::size_t width = 0;
    for (const CaptureFacts& d : devices) width = std::max(width, d.name.size());
    std::string text;
    for (const CaptureFacts& d : devices) {
        std::string line = d.name;
        line.resize(width + 2, ' ');
        line += d.description.empty() ? std::string("configured in ALSA's settings") : d.description;
        if (d.hardware) line += ": " + stateText(d);
        text += line + "\n";
    }
    return text;
}

std::vector<CaptureFacts> scanCaptureDevices() {
    silenceAlsaOnce();
    std::vector<CaptureFacts> list;
    cardDevices(list);
    configuredNames(list);
    return list;
}

}  // namespace paragon::platform
