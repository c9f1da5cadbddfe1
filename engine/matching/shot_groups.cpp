#include "shot_groups.hpp"

#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace tessivane::matching {

bool one_camera_one_file_a_shot(const std::vector<photo_shot>& photos) {
    std::set<std::pair<std::string_view, date_time>> shots;
    for (const photo_shot& photo : photos) {
        if (photo.camera != photos.front().camera) return false;
        if (!photo.shot.empty() && !shots.emplace(photo.shot, photo.camera_time).second)
            return false;
    }
    return true;
}

std::vector<camera_shots> shots_by_camera(const std::vector<photo_shot>& photos) {
    std::vector<camera_shots> cameras;
    std::map<std::string, std::size_t> camera_of;
    using shot_key = std::tuple<std::string, date_time, bool>;
    std::vector<std::map<shot_key, std::size_t>> shot_of;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const photo_shot& photo = photos[p];
        const auto [at, added] = camera_of.try_emplace(photo.camera, cameras.size());
        if (added) {
            cameras.push_back({photo.camera, {}, {}});
            shot_of.emplace_back();
        }
        camera_shots& camera = cameras[at->second];
        if (!photo.shot.empty()) {
            const auto [same, first] = shot_of[at->second].try_emplace(
                shot_key{photo.shot, photo.camera_time, photo.has_subseconds}, camera.shots.size());
            if (!first) {
                camera.files[same->second].push_back(p);
                continue;
            }
        }
        camera.shots.push_back(photo);
        camera.files.push_back({p});
    }
    return cameras;
}

} // namespace tessivane::matching
