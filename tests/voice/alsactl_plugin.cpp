// An ALSA control plugin for the mixer test on a machine without a sound
// card: a loudspeaker ("Master") and a microphone ("Capture") volume of a
// small range, as a bare card has. Range and values live in a text file
// ("<min> <max> <wave> <mic>"), so a test can set the card up, see what it
// holds and change it as another program would.
//
//   ctl_type.zpbcard { lib "<this library>" }
//   ctl.!default { type zpbcard; state "/tmp/.../card" }

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Key 0 is the loudspeaker and key 1 the microphone; the same index picks the value in State::v.
const char* const kNames[2] = {"Master Playback Volume", "Capture Volume"};

// One Card per opened control handle, created by the open function below and deleted by close.
struct Card {
    snd_ctl_ext_t ext{};
    std::string state;
    // The read end becomes poll_fd; nothing writes to the pipe, so it never turns readable.
    int pipe[2] = {-1, -1}; // a poll descriptor that never fires
};

// private_data is set to the Card itself when it is opened.
Card* card(snd_ctl_ext_t* ext) { return static_cast<Card*>(ext->private_data); }

struct State {
    long lo = 0, hi = 0, v[2] = {0, 0};
};

// Needs exactly four numbers and hi > lo, so a missing file or "0 0 0 0" fails; every caller turns
// that failure into -EIO.
bool load(const Card& c, State& s)
{
    FILE* f = std::fopen(c.state.c_str(), "r");
    if (!f)
        return false;
    const bool ok = std::fscanf(f, "%ld %ld %ld %ld", &s.lo, &s.hi, &s.v[0], &s.v[1]) == 4;
    std::fclose(f);
    return ok && s.hi > s.lo;
}

// Rewrites the whole file on each change, for example "0 31 31 7\n".
bool store(const Card& c, const State& s)
{
    FILE* f = std::fopen(c.state.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "%ld %ld %ld %ld\n", s.lo, s.hi, s.v[0], s.v[1]);
    return std::fclose(f) == 0;
}

// Frees what the open function made: both pipe ends and the Card.
void close(snd_ctl_ext_t* ext)
{
    Card* c = card(ext);
    ::close(c->pipe[0]);
    ::close(c->pipe[1]);
    delete c;
}

int count(snd_ctl_ext_t*) { return 2; }

// Offsets 0 and 1 give the two control names in kNames order.
int list(snd_ctl_ext_t*, unsigned int offset, snd_ctl_elem_id_t* id)
{
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, kNames[offset]);
    return 0;
}

snd_ctl_ext_key_t find(snd_ctl_ext_t*, const snd_ctl_elem_id_t* id)
{
    for (snd_ctl_ext_key_t k = 0; k < 2; ++k)
        if (std::strcmp(snd_ctl_elem_id_get_name(id), kNames[k]) == 0)
            return k;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

// Each control is a read-write integer with two channels.
int attribute(snd_ctl_ext_t*, snd_ctl_ext_key_t, int* type, unsigned int* acc, unsigned int* n)
{
    *type = SND_CTL_ELEM_TYPE_INTEGER;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *n = 2;
    return 0;
}

// Both keys share the file's one range, and step 0 is passed for the step.
int info(snd_ctl_ext_t* ext, snd_ctl_ext_key_t, long* lo, long* hi, long* step)
{
    State s;
    if (!load(*card(ext), s))
        return -EIO;
    *lo = s.lo;
    *hi = s.hi;
    *step = 0;
    return 0;
}

// Both channels read the one stored value.
int read(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    State s;
    if (!load(*card(ext), s))
        return -EIO;
    value[0] = value[1] = s.v[key];
    return 0;
}

// Only channel 0 is checked and kept. With "0 31 31 0", writing 40 to key 1 gives -EINVAL; writing
// 5 stores "0 31 31 5" and returns 1, while writing the same value again returns 0.
int write(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    State s;
    if (!load(*card(ext), s))
        return -EIO;
    if (value[0] < s.lo || value[0] > s.hi)
        return -EINVAL;
    const bool changed = s.v[key] != value[0];
    s.v[key] = value[0];
    return store(*card(ext), s) ? int(changed) : -EIO;
}

// -EAGAIN tells the caller no event is ever pending.
int noEvent(snd_ctl_ext_t*, snd_ctl_elem_id_t*, unsigned int*) { return -EAGAIN; }

// Built once, and shared by every opened card through ext.callback.
const snd_ctl_ext_callback_t kCallbacks = [] {
    snd_ctl_ext_callback_t cb{};
    cb.close = close;
    cb.elem_count = count;
    cb.elem_list = list;
    cb.find_elem = find;
    cb.get_attribute = attribute;
    cb.get_integer_info = info;
    cb.read_integer = read;
    cb.write_integer = write;
    cb.read_event = noEvent;
    return cb;
}();

} // namespace

extern "C" {

// Takes the state path from the configuration's "state" entry; other entries are ignored.
SND_CTL_PLUGIN_DEFINE_FUNC(zpbcard)
{
    (void)root;
    auto* c = new Card;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        const char* text = nullptr;
        if (std::strcmp(id, "state") == 0 && snd_config_get_string(n, &text) >= 0)
            c->state = text;
    }
    // Without a state path, or when no pipe can be made, the open fails with -EINVAL.
    if (c->state.empty() || ::pipe(c->pipe) < 0) {
        delete c;
        return -EINVAL;
    }
    c->ext.version = SND_CTL_EXT_VERSION;
    c->ext.card_idx = 0;
    std::strcpy(c->ext.id, "zpbcard");
    std::strcpy(c->ext.driver, "zpbcard");
    std::strcpy(c->ext.name, "zpbcard");
    std::strcpy(c->ext.longname, "a small card for the mixer test");
    std::strcpy(c->ext.mixername, "zpbcard");
    c->ext.poll_fd = c->pipe[0];
    c->ext.callback = &kCallbacks;
    c->ext.private_data = c;
    // If ALSA refuses the handle, the pipe and Card are released here before the error is
    // returned.
    const int err = snd_ctl_ext_create(&c->ext, name, mode);
    if (err < 0) {
        ::close(c->pipe[0]);
        ::close(c->pipe[1]);
        delete c;
        return err;
    }
    *handlep = c->ext.handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(zpbcard)
}
