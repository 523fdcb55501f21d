# Sourced by test.sh and run.sh: installs what the build needs on a Debian 12 machine.
vexo_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev zlib1g-dev libjpeg-dev libxcb1-dev
               libgtest-dev libbenchmark-dev fonts-wqy-zenhei xvfb xauth)
# ---- The layout tests run again under each common Chinese fallback font (tests/fonts), and the
# programs show Qt's own dialogs in Chinese.
vexo_packages+=(fonts-droid-fallback fonts-noto-cjk qt6-translations-l10n)

vexo_install_missing() {
    local missing=()
    local status
    for p in "${vexo_packages[@]}"; do
        # Read whole, then matched: no pipe whose writer could die of SIGPIPE under pipefail.
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=""
        [[ $status == *"ok installed"* ]] || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

vexo_jobs() { nproc 2>/dev/null || echo 2; }

# ---- VexoView movie-reader fuzzing (libFuzzer): clang and its runtime libraries.
vexo_packages+=(clang libclang-rt-14-dev)

# ---- VexoView plays AVI videos with FFmpeg's libraries and their sound through Qt Multimedia.
vexo_packages+=(libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev qt6-multimedia-dev)
