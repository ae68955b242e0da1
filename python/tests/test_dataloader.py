# glyphmint.Dataset under torch.utils.data.DataLoader: worker processes,
# forked or spawned, give the batches one process gives. The only test file
# that imports torch.
import numpy
import pytest

torch = pytest.importorskip("torch")
from torch.utils.data import DataLoader  # noqa: E402

import glyphmint  # noqa: E402


def to_tensor(pixels):
    return torch.from_numpy(pixels).permute(2, 0, 1)


def collate(items):
    return torch.stack([image for image, _ in items]), [label["number"] for _, label in items]


def batches(data, **options):
    loader = DataLoader(data, batch_size=5, shuffle=True, generator=torch.Generator().manual_seed(4), collate_fn=collate,
                        **options)
    return [(images.numpy(), numbers) for images, numbers in loader]


def test_workers_give_the_batches_of_one_process(empty_dir):
    data = glyphmint.Dataset(12, 23, random_style=True, transform=to_tensor)
    alone = batches(data, num_workers=0)
    assert sorted(n for _, numbers in alone for n in numbers) == list(range(1, 24))
    for options in ({"num_workers": 2}, {"num_workers": 2, "multiprocessing_context": "spawn"}):
        together = batches(data, **options)
        assert [numbers for _, numbers in together] == [numbers for _, numbers in alone], options
        for (a, _), (b, _) in zip(alone, together):
            assert numpy.array_equal(a, b), options
    assert alone[0][0].shape == (5, 4, 128, 256)
